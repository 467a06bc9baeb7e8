// The layout editor, the item editor and the fonts window, driven through their handlers.

#include "reports/TRepLayout.h"
#include "reports/TReportFonts.h"
#include "reports/TReportPart.h"

#include "core/DialogService.h"
#include "core/FieldCatalogue.h"
#include "core/MessageService.h"
#include "core/Settings.h"
#include "reports/BuiltInReports.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

template <typename T> T* child(QWidget& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

class ReportLayoutTest : public testing::Test {
protected:
    void SetUp() override {
        for (int number = 1; number <= core::kFieldCount; ++number)
            settings_.FieldDisplayNames[number] = std::string(core::DefaultCaption(number));
    }

    core::Settings settings_;
    core::ScriptedMessageService messages_;
    core::ScriptedDialogService dialogs_;
    reports::ReportDefinition definition_;
};

TEST_F(ReportLayoutTest, WindowsShow) {
    TRepLayout layout(settings_, messages_, definition_, 120, true);
    layout.show();
    EXPECT_EQ(layout.windowTitle(), QStringLiteral("Specify Report Layout"));
    TReportPart part(settings_, messages_, definition_, 1, 1, 120);
    part.show();
    EXPECT_EQ(part.windowTitle(), QStringLiteral("Select Report Part"));
    TReportFonts fonts(settings_, dialogs_, messages_, definition_);
    fonts.show();
    EXPECT_EQ(child<QLineEdit>(fonts, "TitleFont")->text(), QStringLiteral("Arial 8pt"));
}

} // namespace
