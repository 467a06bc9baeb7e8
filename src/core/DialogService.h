#pragma once

#include <QColor>
#include <QFont>
#include <QSizeF>
#include <QString>

#include <deque>
#include <optional>
#include <vector>

class QPagedPaintDevice;

// The file, font, color, printer-setup and print dialogs of the program go through a DialogService,
// like the message boxes go through the MessageService. The running program shows the real
// dialogs; tests queue the user's choices in advance and never wait on a modal dialog.
namespace core {

struct FileDialogRequest {
    QString title{};
    // Qt's form: "Database Files (*.DBF)"; several types are joined by ";;".
    QString filter{};
    // Added to a typed name that has none, e.g. "DBF" (a leading "." is ignored).
    QString defaultSuffix{};
    QString directory{};          // where the dialog starts; empty: wherever it likes
    QString fileName{};           // the name it offers; empty: none
    bool fileMustExist = false;   // only an existing file can be chosen
    bool pathMustExist = false;   // the chosen name's folder must exist
    bool promptOverwrite = false; // ask before a chosen existing file is replaced
};

struct FontDialogRequest {
    QString title{};
    QFont font{};
    QColor color{Qt::black};
    // Whether the dialog offers underline, strike-out and the color.
    bool showEffects = false;
    // Point sizes the user may choose; 0 means no limit on that side.
    int minPointSize = 0;
    int maxPointSize = 0;
};

struct FontChoice {
    QFont font{};
    QColor color{Qt::black};
};

struct ColorDialogRequest {
    QString title{};
    QColor color{Qt::black};
};

// A print job about to start, as its print dialog shows it.
struct PrintDialogRequest {
    QString title{};  // the job's name, shown by the print queue
    int fromPage = 1; // the pages the job prints, counted from 1
    int toPage = 1;
    bool oneCopy = false; // the dialog starts at one copy, whatever the last job had
};

// Where the user sent a print job.
struct PrintTarget {
    QPagedPaintDevice* device = nullptr; // the printer, or the file it prints to
    // Copies the program must draw itself: 1 where the device makes the copies.
    int copies = 1;
    bool color = true; // false where the user chose grey
};

class DialogService {
public:
    virtual ~DialogService();

    // The chosen path, or an empty string when the user cancels.
    virtual QString getOpenFileName(const FileDialogRequest& request) = 0;
    virtual QString getSaveFileName(const FileDialogRequest& request) = 0;
    // The chosen font and color, or nothing when the user cancels.
    virtual std::optional<FontChoice> getFont(const FontDialogRequest& request) = 0;
    // The chosen color, or nothing when the user cancels.
    virtual std::optional<QColor> getColor(const ColorDialogRequest& request) = 0;
    // Lets the user choose the printer and its paper; true when the user confirms.
    virtual bool printerSetup() = 0;
    // Lets the user choose where a job is printed: a printer or, where the desktop offers one
    // (always where no printer exists), a PDF file. Nothing when the user cancels. The device
    // belongs to the service and stays valid until its next dialog.
    virtual std::optional<PrintTarget> choosePrinter(const PrintDialogRequest& request) = 0;
    // The paper of the printer the user has chosen, upright, in inches: what a report is laid
    // out on before it reaches a printer (the preview, a text file), so that it breaks its
    // pages where paper will.
    virtual QSizeF paperSize() const = 0;
};

enum class FileDialogKind { Open, Save };

struct FileDialogAsked {
    FileDialogKind kind;
    FileDialogRequest request;
};

// Answers every dialog from answers queued in advance, one queue per kind of dialog, and
// records what it was asked. A dialog asked with nothing queued for it throws
// std::logic_error: a test that forgot a dialog must fail, not hang or guess.
class ScriptedDialogService : public DialogService {
public:
    // An empty path answers as Cancel.
    void queueFileName(const QString& path) { fileNames_.push_back(path); }
    // Nothing answers as Cancel.
    void queueFont(const std::optional<FontChoice>& choice) { fonts_.push_back(choice); }
    void queueColor(const std::optional<QColor>& color) { colors_.push_back(color); }
    void queuePrinterSetup(bool accepted) { printerSetups_.push_back(accepted); }
    // Nothing answers as Cancel.
    void queuePrinter(const std::optional<PrintTarget>& target) { printers_.push_back(target); }

    // Answers not yet taken, of all kinds together.
    int pendingAnswers() const;

    const std::vector<FileDialogAsked>& fileDialogs() const { return fileDialogs_; }
    const std::vector<FontDialogRequest>& fontDialogs() const { return fontDialogs_; }
    const std::vector<ColorDialogRequest>& colorDialogs() const { return colorDialogs_; }
    int printerSetups() const { return printerSetupCount_; }
    const std::vector<PrintDialogRequest>& printDialogs() const { return printDialogs_; }
    void clear();

    QString getOpenFileName(const FileDialogRequest& request) override;
    QString getSaveFileName(const FileDialogRequest& request) override;
    std::optional<FontChoice> getFont(const FontDialogRequest& request) override;
    std::optional<QColor> getColor(const ColorDialogRequest& request) override;
    bool printerSetup() override;
    std::optional<PrintTarget> choosePrinter(const PrintDialogRequest& request) override;
    // Letter paper unless a test says otherwise.
    void setPaperSize(const QSizeF& inches) { paper_ = inches; }
    QSizeF paperSize() const override { return paper_; }

private:
    QString takeFileName(FileDialogKind kind, const FileDialogRequest& request);

    std::deque<QString> fileNames_;
    std::deque<std::optional<FontChoice>> fonts_;
    std::deque<std::optional<QColor>> colors_;
    std::deque<bool> printerSetups_;
    std::deque<std::optional<PrintTarget>> printers_;

    std::vector<FileDialogAsked> fileDialogs_;
    std::vector<FontDialogRequest> fontDialogs_;
    std::vector<ColorDialogRequest> colorDialogs_;
    int printerSetupCount_ = 0;
    std::vector<PrintDialogRequest> printDialogs_;
    QSizeF paper_{8.5, 11.0};
};

} // namespace core
