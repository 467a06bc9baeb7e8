#pragma once

#include "app/TMain.h"
#include "core/DatabaseFiles.h"
#include "core/DialogService.h"
#include "core/MessageService.h"
#include "core/Settings.h"
#include "support/ScopedEnv.h"
#include "viewing/InventoryModel.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace test_support {

// A scratch home: data and settings folders of their own, services answering from scripts.
class MainWindowTest : public testing::Test {
protected:
    MainWindowTest()
        : data_("XDG_DATA_HOME", (home_.path() + QStringLiteral("/data")).toLocal8Bit()),
          config_("XDG_CONFIG_HOME", (home_.path() + QStringLiteral("/config")).toLocal8Bit()) {}

    std::unique_ptr<TMain> start(QStringList arguments = {}, QSize screen = QSize(1024, 768)) {
        settings_ = std::make_unique<core::Settings>();
        auto main = std::make_unique<TMain>(
            TMain::Services{*settings_, messages_, dialogs_, std::move(arguments), screen});
        if (!main->startupFailed()) main->createWindows();
        return main;
    }

    QString dataFolder() const { return home_.path() + QStringLiteral("/data/vantorel-inventory"); }
    QString file(const QString& name) const { return home_.path() + QLatin1Char('/') + name; }
    QString iniPath() const {
        return home_.path() + QStringLiteral("/config/vantorel-inventory/TALBEX.INI");
    }

    // An inventory table with these items (and categories), made through the engine.
    QString makeDatabase(const QString& name,
                         std::vector<std::pair<const char*, const char*>> rows) {
        const QString path = file(name);
        core::ScriptedMessageService quiet;
        EXPECT_TRUE(core::MakeNewDB(quiet, path));
        dbase::Table t;
        t.openFile(path.toStdString(), dbase::ShareMode::Exclusive, dbase::Access::ReadWrite);
        for (const auto& [item, category] : rows) {
            t.insert();
            t.setText(t.fieldIndex("Item"), item);
            t.setText(t.fieldIndex("Category"), category);
            t.post();
        }
        return path;
    }

    // A settings file as an earlier run left it; `change` adjusts the defaults.
    void saveSettings(const QString& lastDatabase,
                      const std::function<void(core::Settings&)>& change = {}) {
        core::Settings settings;
        settings.LastDatabase = lastDatabase.toStdString();
        settings.StartDirectory = QDir::currentPath();
        if (change) change(settings);
        ASSERT_TRUE(core::SaveSettings(settings, core::SettingsFilePath()));
    }

    template <typename T> static T* child(TMain& main, const char* name) {
        T* found = main.findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    static QString count(TMain& main) { return child<QLabel>(main, "CountLabel")->text(); }
    static QString column0(TMain& main, int row) {
        return main.model()->data(main.model()->index(row, 0)).toString();
    }

    QTemporaryDir home_;
    ScopedEnv data_;
    ScopedEnv config_;
    std::unique_ptr<core::Settings> settings_;
    core::ScriptedMessageService messages_;
    core::ScriptedDialogService dialogs_;
};

// Closes every modal window that opens while it lives and remembers each by its object name, so
// that a command opening a window it should not fails a test instead of hanging it. `look` sees
// each window before it closes.
class ModalWatcher {
public:
    explicit ModalWatcher(std::function<void(QWidget*)> look = {}) : look_(std::move(look)) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible()) return;
            opened_.push_back(modal->objectName());
            if (look_) look_(modal);
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        });
        timer_.start();
    }

    const QStringList& opened() const { return opened_; }
    void clear() { opened_.clear(); }

private:
    std::function<void(QWidget*)> look_;
    QTimer timer_;
    QStringList opened_;
};

} // namespace test_support
