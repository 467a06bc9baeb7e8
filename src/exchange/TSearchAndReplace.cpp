#include "exchange/TSearchAndReplace.h"

#include "ui_TSearchAndReplace.h"

#include "core/Cp1252.h"
#include "core/DateFormats.h"
#include "core/FieldCatalogue.h"
#include "core/InventoryFile.h"
#include "core/MessageService.h"
#include "core/Settings.h"
#include "core/TextFormat.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include <exception>

namespace {

const char16_t* const kDateMask = u"99/99/0000;1";
const char16_t* const kNumberMask = u"ccccccccc;1";

const char* const kRunError =
    "Error in running search and replace.  Search and replace will be aborted.";

QString counted(int64_t number) {
    return QString::fromStdString(core::FormatThousands(static_cast<double>(number), 1, 0));
}

QString recordsChanged(int64_t changed) {
    return changed == 1 ? QStringLiteral("1 record was changed.")
                        : counted(changed) + QStringLiteral(" records were changed.");
}

// A cursor for the whole application until restored or gone, however the work in between ends:
// the hourglass for the run, the normal cursor for a question asked during it.
class OverrideCursor {
public:
    explicit OverrideCursor(Qt::CursorShape shape) { QApplication::setOverrideCursor(shape); }
    ~OverrideCursor() { restore(); }
    OverrideCursor(const OverrideCursor&) = delete;
    OverrideCursor& operator=(const OverrideCursor&) = delete;
    void restore() {
        if (!on_) return;
        on_ = false;
        QApplication::restoreOverrideCursor();
    }

private:
    bool on_ = true;
};

} // namespace

// Draws the counters and lets the window take its events (the Cancel button) while the run
// goes on. Repainting after every record of a large table would cost more than the run itself,
// so the counters are drawn when Found or Changed move and otherwise a few times a second; a
// cancel is seen after every record all the same.
class TSearchAndReplace::Progress : public exchange::ExchangeProgress {
public:
    Progress(TSearchAndReplace& window, const exchange::SearchReplace& run)
        : window_(window), run_(run) {
        shown_.start();
    }

    bool advance(int64_t) override {
        const exchange::ReplaceCounts& counts = run_.counts();
        if (counts.found != last_.found || counts.changed != last_.changed ||
            shown_.elapsed() >= 40) {
            window_.showCounts(counts);
            last_ = counts;
            QCoreApplication::processEvents();
            shown_.restart();
        }
        return !window_.cancelRequested_;
    }

private:
    TSearchAndReplace& window_;
    const exchange::SearchReplace& run_;
    exchange::ReplaceCounts last_;
    QElapsedTimer shown_;
};

TSearchAndReplace::TSearchAndReplace(Services services, QWidget* parent)
    : ProgramDialog(services.settings, parent), ui(std::make_unique<Ui::TSearchAndReplace>()),
      services_(std::move(services)) {
    ui->setupUi(this);
    // A fixed border with a close box and no minimise or maximise box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    finishDesign({.fontPixels = 13, .colors = &core::Settings::ConfigureWindowColors});
    ui->CancelButton->setAutoDefault(false);

    connect(ui->FieldBox, &QComboBox::currentIndexChanged, this,
            &TSearchAndReplace::FieldBoxChange);
    connect(ui->StartButton, &QPushButton::clicked, this, &TSearchAndReplace::StartButtonClick);
    connect(ui->CancelButton, &QPushButton::clicked, this, &TSearchAndReplace::CancelButtonClick);
}

TSearchAndReplace::~TSearchAndReplace() = default;

void TSearchAndReplace::run(QWidget* parent, Services services) {
    TSearchAndReplace window(std::move(services), parent);
    window.exec();
}

void TSearchAndReplace::FormShow() {
    SetColors();
    {
        const QSignalBlocker quiet(ui->FieldBox);
        ui->FieldBox->clear();
        for (int n = 1; n <= core::kFieldCount; ++n)
            ui->FieldBox->addItem(core::fromTableText(services_.settings.FieldDisplayNames[n]));
    }
    // No field is chosen until the user picks one.
    ui->FieldBox->setCurrentIndex(-1);
    FieldBoxChange(-1);
    showCounts({});
    ui->FieldBox->setFocus();
}

void TSearchAndReplace::SetColors() {
    const ui::WindowColors colors = windowColors();
    ui::PaintControl(this, colors, ui::ColorPart::Window);
    ui::PaintControls({ui->FieldLabel, ui->SearchLabel, ui->ReplaceLabel, ui->ProcessedLabel,
                       ui->FoundLabel, ui->ChangedLabel, ui->ProcessedCount, ui->FoundCount,
                       ui->ChangedCount},
                      colors, ui::ColorPart::Headline);
    ui::PaintControl(ui->ConfirmBox, colors, ui::ColorPart::Check);
    ui::PaintControls({ui->SearchText, ui->ReplaceText}, colors, ui::ColorPart::Edit);
}

void TSearchAndReplace::FieldBoxChange(int index) {
    field_ = index >= 0 && index < core::kFieldCount ? index + 1 : 0;
    mask_.reset();
    for (QLineEdit* box : {ui->SearchText, ui->ReplaceText}) {
        box->setInputMask({});
        box->setMaxLength(32767);
        box->clear();
    }
    if (field_ == 0) return;
    switch (core::TypeLetter(field_)) {
    case 'D':
        mask_ = ui::InputMask::fromEditMask(kDateMask, QLatin1Char(dateFormat().separator));
        break;
    case 'N':
        mask_ = ui::InputMask::fromEditMask(kNumberMask);
        break;
    default:
        for (QLineEdit* box : {ui->SearchText, ui->ReplaceText})
            box->setMaxLength(core::FieldWidth(field_));
        return;
    }
    for (QLineEdit* box : {ui->SearchText, ui->ReplaceText})
        mask_->applyTo(*box);
}

QString TSearchAndReplace::boxText(const QLineEdit& box) const {
    return mask_ ? mask_->readBox(box) : box.text();
}

dbase::DateFormat TSearchAndReplace::dateFormat() const {
    return core::DateFormatFor(services_.settings.DateFormat)
        .value_or(services_.table.dateFormat());
}

QString TSearchAndReplace::shownCount(int which) const {
    switch (which) {
    case 0:
        return ui->ProcessedCount->text();
    case 1:
        return ui->FoundCount->text();
    default:
        return ui->ChangedCount->text();
    }
}

void TSearchAndReplace::showCounts(const exchange::ReplaceCounts& counts) {
    ui->ProcessedCount->setText(counted(counts.processed));
    ui->FoundCount->setText(counted(counts.found));
    ui->ChangedCount->setText(counted(counts.changed));
}

void TSearchAndReplace::showError(const QString& text) {
    services_.messages.show({.caption = QStringLiteral("Error"),
                             .text = text,
                             .buttons = core::MessageButtons::Ok,
                             .icon = core::MessageIcon::Error});
}

void TSearchAndReplace::refuse(const exchange::ReplaceRefusal& refusal) {
    showError(refusal.message);
    switch (refusal.input) {
    case exchange::ReplaceInput::Field:
        ui->FieldBox->setFocus();
        break;
    case exchange::ReplaceInput::Search:
        ui->SearchText->setFocus();
        break;
    case exchange::ReplaceInput::Replacement:
        ui->ReplaceText->setFocus();
        break;
    }
}

void TSearchAndReplace::StartButtonClick() {
    if (running_) return;
    auto read = exchange::ReadReplaceValues(field_, boxText(*ui->SearchText),
                                            boxText(*ui->ReplaceText), dateFormat());
    if (const auto* refusal = std::get_if<exchange::ReplaceRefusal>(&read)) {
        refuse(*refusal);
        return;
    }
    const exchange::ReplaceValues values = std::get<exchange::ReplaceValues>(std::move(read));
    // A replacement the column cannot hold is refused now, while nothing has been touched,
    // rather than part-way through the table.
    if (services_.table.isOpen()) {
        if (const auto refusal = exchange::CheckReplacementFits(values, services_.table)) {
            refuse(*refusal);
            return;
        }
    }

    services_.closeMainTable();
    if (services_.inUse && services_.inUse(services_.databasePath)) {
        // The table is open again before the box shows, so the grid behind it can still paint.
        const auto reopenFailure = reopenShared(false);
        showError(QStringLiteral(
            "Search and Replace requires exclusive use of the DBase File.  Make sure that the "
            "DBase File is not in use by another program  or that no other users are running "
            "the software or that no other copies of the software are in use."));
        if (reopenFailure) showError(*reopenFailure);
        return;
    }
    replaceAll(values);
}

void TSearchAndReplace::replaceAll(const exchange::ReplaceValues& values) {
    // Every record takes part, whatever search is in force. Ending the search opens the table
    // again, so it is done before the table is taken for sole use.
    const bool searching = services_.searchActive && services_.searchActive();
    if (searching) {
        if (services_.endSearch) services_.endSearch();
        services_.closeMainTable();
    }
    showCounts({});
    OverrideCursor wait(Qt::WaitCursor);
    try {
        core::OpenTable(services_.table, core::LocateTable(services_.databasePath),
                        dbase::ShareMode::Exclusive, dbase::Access::ReadWrite);
    } catch (const std::exception&) {
        services_.table.close();
        wait.restore();
        const auto reopenFailure = reopenShared(searching);
        showError(QString::fromLatin1(kRunError));
        if (reopenFailure) showError(*reopenFailure);
        return;
    }

    exchange::SearchReplace run(services_.table, values);
    Progress progress(*this, run);
    exchange::SearchReplace::Confirm ask;
    if (ui->ConfirmBox->isChecked()) ask = [this](const dbase::Table& t) { return confirm(t); };
    running_ = true;
    cancelRequested_ = false;
    setInputsEnabled(false);
    auto outcome = exchange::SearchReplace::Outcome::Completed;
    std::optional<QString> failure;
    try {
        outcome = run.run(services_.sortExpression, progress, ask);
    } catch (const std::exception& e) {
        failure = QString::fromLocal8Bit(e.what());
    } catch (...) {
        failure = QString();
    }
    running_ = false;
    setInputsEnabled(true);
    showCounts(run.counts());
    wait.restore();
    const auto reopenFailure = reopenShared(searching);

    if (failure) {
        // Nothing was changed when the run could not even start; otherwise the records changed
        // so far stay changed, and the user learns how many.
        QString text = QString::fromLatin1(kRunError);
        if (run.stage() != exchange::SearchReplace::Stage::Preparing)
            text += QStringLiteral("  ") + recordsChanged(run.counts().changed);
        if (!failure->isEmpty()) text += QStringLiteral("\n\n") + *failure;
        showError(text);
        if (reopenFailure) showError(*reopenFailure);
        return;
    }
    if (outcome == exchange::SearchReplace::Outcome::Cancelled) {
        services_.messages.show({.caption = QStringLiteral("Notice"),
                                 .text = QStringLiteral("Search and replace stopped.  ") +
                                         recordsChanged(run.counts().changed),
                                 .buttons = core::MessageButtons::Ok,
                                 .icon = core::MessageIcon::Information});
    } else {
        services_.messages.show({.caption = QStringLiteral("Finished"),
                                 .text = QStringLiteral("Global Search and Replace Complete."),
                                 .buttons = core::MessageButtons::Ok,
                                 .icon = core::MessageIcon::Information});
    }
    if (reopenFailure) showError(*reopenFailure);
    accept();
}

// The table shared again, its sort index selected, the search back on when the run ended it,
// and the grid's columns applied again. Returns why the table could not be opened, which the
// caller tells after its own message.
std::optional<QString> TSearchAndReplace::reopenShared(bool resumeSearch) {
    if (resumeSearch && services_.enableEndSearch) services_.enableEndSearch();
    services_.closeMainTable();
    std::optional<QString> failure;
    try {
        services_.openMainTableShared();
    } catch (const std::exception& e) {
        failure = QString::fromLocal8Bit(e.what());
    }
    if (services_.SetViewerOptions) services_.SetViewerOptions();
    return failure;
}

bool TSearchAndReplace::confirm(const dbase::Table& table) {
    const QString item = core::fromTableText(table.text(table.fieldIndex(core::CatalogueName(1))));
    // The question is answered with the normal cursor, not the run's hourglass.
    const OverrideCursor normal(Qt::ArrowCursor);
    const core::MessageButton answer = services_.messages.show(
        {.caption = QStringLiteral("Confirm"),
         .text = QStringLiteral("Item = \"") + item + QStringLiteral("\".  Change this record?"),
         .buttons = core::MessageButtons::YesNo,
         .icon = core::MessageIcon::Question});
    return answer == core::MessageButton::Yes;
}

void TSearchAndReplace::setInputsEnabled(bool enabled) {
    for (QWidget* control : std::initializer_list<QWidget*>{
             ui->FieldBox, ui->SearchText, ui->ReplaceText, ui->ConfirmBox, ui->StartButton})
        control->setEnabled(enabled);
}

void TSearchAndReplace::CancelButtonClick() {
    if (running_) {
        cancelRequested_ = true;
        return;
    }
    ProgramDialog::reject();
}

void TSearchAndReplace::reject() {
    CancelButtonClick();
}
