// The insurance window: what it shows of the settings, and what it stores back however it is
// closed.

#include "reports/TMyInsurance.h"

#include "core/MessageService.h"
#include "core/Settings.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// findChild searches all descendants, not only direct children, by object name. A miss is recorded
// as a non-fatal failure that names the object, and the pointer is still returned as found.
template <typename T> T* child(QWidget& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Each test starts from these four settings. The check boxes the first test expects unticked on
// opening are the ones SetUp does not set.
class InsuranceWindowTest : public testing::Test {
protected:
    void SetUp() override {
        settings_.InsuranceCompany = "Harbour Mutual";
        settings_.PolicyNumber = "HM-1";
        settings_.YourName = "Ann Example";
        settings_.PrintPolicyNumber = true;
    }

    core::Settings settings_;
    // Records each message the window would show instead of showing it, so a test can check that
    // none, or exactly one, appeared.
    core::ScriptedMessageService messages_;
};

TEST_F(InsuranceWindowTest, ShowsTheSettingsAndStoresEveryChange) {
    // The window is given the fixture's settings and message service, and the test reads its
    // effects back from those two objects.
    TMyInsurance window(settings_, messages_);
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Insurance Information"));
    auto* company = child<QLineEdit>(window, "InsCo");
    EXPECT_EQ(company->text(), QStringLiteral("Harbour Mutual"));
    EXPECT_EQ(child<QLineEdit>(window, "PolNum")->text(), QStringLiteral("HM-1"));
    EXPECT_EQ(child<QLineEdit>(window, "YourName")->text(), QStringLiteral("Ann Example"));
    EXPECT_FALSE(child<QCheckBox>(window, "PrintInsCo")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(window, "PrintPolNum")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(window, "PrintStatement")->isChecked());

    // The é here is a Unicode character. The setting checked below holds it as the single byte
    // 0xE9.
    company->setText(QStringLiteral("Caf\u00e9 Assurance"));
    child<QCheckBox>(window, "PrintInsCo")->setChecked(true);
    child<QCheckBox>(window, "PrintPolNum")->setChecked(false);
    child<QCheckBox>(window, "PrintStatement")->setChecked(true);
    child<QLineEdit>(window, "YourName")->setText(QString());
    // Closed by the window's close box rather than Ok: the settings take it all the same.
    window.close();
    EXPECT_FALSE(window.isVisible());
    // Text typed as Unicode is stored one byte per character, as Windows-1252 encodes é.
    EXPECT_EQ(settings_.InsuranceCompany, "Caf\xe9 Assurance");
    EXPECT_EQ(settings_.PolicyNumber, "HM-1");
    // An emptied box is stored as empty. Only text the report cannot print is refused.
    EXPECT_EQ(settings_.YourName, "");
    EXPECT_TRUE(settings_.PrintInsuranceCompany);
    EXPECT_FALSE(settings_.PrintPolicyNumber);
    EXPECT_TRUE(settings_.PrintStatement);
    EXPECT_TRUE(messages_.messages().empty());
}

// The boxes hold no more than the reports print; a text the report cannot print keeps the
// window open and changes no setting at all.
TEST_F(InsuranceWindowTest, LimitsAndRefusesTextTheReportCannotPrint) {
    TMyInsurance window(settings_, messages_);
    window.show();
    // These limits match the widths the reports print.
    EXPECT_EQ(child<QLineEdit>(window, "InsCo")->maxLength(), 40);
    EXPECT_EQ(child<QLineEdit>(window, "PolNum")->maxLength(), 20);
    EXPECT_EQ(child<QLineEdit>(window, "YourName")->maxLength(), 30);

    child<QLineEdit>(window, "InsCo")->setText(QStringLiteral("New Company"));
    // Chinese characters have no single-byte form, so this name cannot be stored.
    child<QLineEdit>(window, "YourName")->setText(QStringLiteral("\u4e2d\u6587"));
    child<QPushButton>(window, "Button1")->click();
    EXPECT_TRUE(window.isVisible());
    ASSERT_EQ(messages_.messages().size(), 1u);
    EXPECT_EQ(messages_.messages()[0].caption, QStringLiteral("Error"));
    // The company text was valid, but it is not stored either. The whole set is checked before any
    // setting changes.
    EXPECT_EQ(settings_.InsuranceCompany, "Harbour Mutual");
    EXPECT_EQ(settings_.YourName, "Ann Example");

    // Once every box holds printable text, the same button stores all of it and closes the window
    // as accepted.
    child<QLineEdit>(window, "YourName")->setText(QStringLiteral("Bo"));
    child<QPushButton>(window, "Button1")->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(settings_.InsuranceCompany, "New Company");
    EXPECT_EQ(settings_.YourName, "Bo");
}

} // namespace
