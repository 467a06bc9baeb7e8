// The main window's data exchange commands: the import and search and replace close the main
// table for their run, and afterwards the grid shows the database again, with its new or
// changed records in sort order and its count.

#include "MainWindowFixture.h"

#include "exchange/TImportFormat.h"
#include "exchange/TMyImport.h"
#include "exchange/TSearchAndReplace.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTimer>

#include <functional>

using test_support::MainWindowTest;

namespace {

constexpr int kBrand = 1; // table position of Brand

// Works each modal window that opens, once, from the window's own event loop (a window opening
// another modal one from a timer's slot would keep that timer from seeing the second), and
// remembers their names.
class ModalDriver {
public:
    explicit ModalDriver(std::function<void(QWidget*)> work) : work_(std::move(work)) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible() || modal == last_) return;
            last_ = modal;
            opened_.push_back(modal->objectName());
            QTimer::singleShot(0, modal, [this, modal] { work_(modal); });
        });
        timer_.start();
    }
    const QStringList& opened() const { return opened_; }

private:
    std::function<void(QWidget*)> work_;
    QTimer timer_;
    QWidget* last_ = nullptr;
    QStringList opened_;
};

TEST_F(MainWindowTest, ImportAndSearchAndReplaceLeaveTheGridOnTheChangedDatabase) {
    saveSettings(
        makeDatabase(QStringLiteral("HOME.DBF"), {{"Lamp", "Lights"}, {"Desk", "Office"}}));
    auto main = start();
    main->show();
    ASSERT_EQ(count(*main), QStringLiteral("2"));

    const QString source = file(QStringLiteral("IN.TXT"));
    QFile text(source);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("\"Item\",\"Brand\"\r\n\"Chair\",\"acme\"\r\n\"Bench\",\"ACME\"\r\n");
    text.close();
    dialogs_.queueFileName(source);
    ModalDriver importing([](QWidget* window) {
        if (auto* format = dynamic_cast<TImportFormat*>(window)) format->FileButtonClick();
        if (auto* mapping = dynamic_cast<TMyImport*>(window)) mapping->StartButtonClick();
    });
    child<QAction>(*main, "MenuImport")->trigger();
    EXPECT_EQ(importing.opened(),
              (QStringList{QStringLiteral("TImportFormat"), QStringLiteral("TMyImport")}));
    ASSERT_FALSE(messages_.messages().empty());
    EXPECT_EQ(messages_.messages().back().text, QStringLiteral("Import Complete."));
    EXPECT_EQ(count(*main), QStringLiteral("4"));
    EXPECT_TRUE(main->table().isOpen());
    EXPECT_EQ(main->table().selectedIndex(), "NEWINDEX");

    ModalDriver replacing([](QWidget* window) {
        auto* replace = dynamic_cast<TSearchAndReplace*>(window);
        if (!replace) return;
        window->findChild<QComboBox*>(QStringLiteral("FieldBox"))->setCurrentIndex(kBrand);
        window->findChild<QLineEdit*>(QStringLiteral("SearchText"))
            ->setText(QStringLiteral(" Acme "));
        window->findChild<QLineEdit*>(QStringLiteral("ReplaceText"))
            ->setText(QStringLiteral("Zeta"));
        replace->StartButtonClick();
    });
    child<QAction>(*main, "MenuSearchReplace")->trigger();
    EXPECT_EQ(replacing.opened(), QStringList{QStringLiteral("TSearchAndReplace")});
    EXPECT_EQ(messages_.messages().back().text,
              QStringLiteral("Global Search and Replace Complete."));
    EXPECT_EQ(count(*main), QStringLiteral("4"));
    dbase::Table& table = main->table();
    EXPECT_EQ(table.selectedIndex(), "NEWINDEX");
    EXPECT_EQ(table.verifyIndexes(), "");
    int zeta = 0;
    for (int row = 0; row < main->model()->rowCount(); ++row)
        zeta += main->model()->data(main->model()->index(row, kBrand)).toString() ==
                QStringLiteral("Zeta");
    EXPECT_EQ(zeta, 2);
}

} // namespace
