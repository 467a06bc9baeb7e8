/*
 * Serves the help pages compiled into the program as resources. A fixed keyword table maps the
 * keywords windows ask for to page files, and a fixed order list makes up the contents. Every page
 * read goes through readPage, which registers the resources first, so callers need no set-up.
 * Titles come from each page's <title> and the plain text from QTextDocument; both are read afresh
 * on every call. FindTopics builds on HelpTopics and TopicText, so one search reads every page in
 * the contents list twice.
 */
#include "help/HelpTopics.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextDocument>

#include <array>

// Q_INIT_RESOURCE cannot be used inside a namespace, so this wrapper sits at file scope and
// InitHelpResources calls it from within help.
static void registerTopics() {
    Q_INIT_RESOURCE(helptopics);
}

namespace help {

namespace {

// TopicPath, TopicUrl and TopicFile all assume this "/help/" folder; TopicFile strips the same
// prefix off again.
const QString kFolder = QStringLiteral(":/help/");

// The array size states the entry count and must match the initializers, since both lookups below
// read every element as a C string.
constexpr std::array<KeywordTopic, 13> kKeywords = {{
    {"Input Window", "edit-window.html"},
    {"Search Window", "search-window.html"},
    {"Viewer Configuration Title", "viewer-title.html"},
    {"Viewer Configuration Look", "viewer-look.html"},
    {"Viewer Configuration Show", "viewer-show.html"},
    {"Viewer Configuration Widths", "viewer-widths.html"},
    {"Viewer Configuration Order", "viewer-order.html"},
    {"Viewer Configuration Names", "viewer-names.html"},
    {"Export Window", "export-window.html"},
    {"Import Window", "import-window.html"},
    {"Report Window", "report-window.html"},
    {"User Defined Reports", "report-designer.html"},
    {"Backup and Restore", "backup-restore.html"},
}};

// The contents list: first the pages that walk through a task, then one page per window.
constexpr std::array<const char*, 27> kOrder = {
    "contents.html",
    "main-window.html",
    "task-start-database.html",
    "task-add-records.html",
    "task-search.html",
    "task-sort.html",
    "task-insurance-report.html",
    "task-export-spreadsheet.html",
    "task-import.html",
    "task-backup.html",
    "task-search-replace.html",
    "task-colors-fonts.html",
    "edit-window.html",
    "search-window.html",
    "viewer-title.html",
    "viewer-look.html",
    "viewer-show.html",
    "viewer-widths.html",
    "viewer-order.html",
    "viewer-names.html",
    "export-window.html",
    "import-window.html",
    "search-replace-window.html",
    "report-window.html",
    "report-designer.html",
    "backup-restore.html",
    "browse-mode.html",
};

// The emptiness check comes after the QFile is built, but an empty name still returns empty.
// Callers take an empty result to mean a missing page.
QString readPage(const QString& file) {
    InitHelpResources();
    QFile page(TopicPath(file));
    if (file.isEmpty() || !page.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(page.readAll());
}

} // namespace

void InitHelpResources() {
    // The function-local static runs registerTopics once, on the first call, and C++ makes that
    // initialization thread-safe; later calls only read the flag.
    static const bool registered = (registerTopics(), true);
    (void)registered;
}

std::span<const KeywordTopic> HelpKeywords() {
    return kKeywords;
}

QString ContentsTopic() {
    return QStringLiteral("contents.html");
}

// This is a linear, case-insensitive scan, so "search window" gives "search-window.html". An empty
// or unknown keyword matches no entry and falls through to the contents page.
QString TopicForKeyword(const QString& keyword) {
    for (const KeywordTopic& entry : kKeywords) {
        if (keyword.compare(QLatin1String(entry.keyword), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(entry.file);
    }
    return ContentsTopic();
}

bool IsKnownKeyword(const QString& keyword) {
    for (const KeywordTopic& entry : kKeywords) {
        if (keyword.compare(QLatin1String(entry.keyword), Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

QString TopicPath(const QString& file) {
    return kFolder + file;
}

QUrl TopicUrl(const QString& file) {
    return QUrl(QStringLiteral("qrc:/help/") + file);
}

// For example, "qrc:/help/viewer-look.html" has the path "/help/viewer-look.html" and yields
// "viewer-look.html". Any fragment is not part of path(), so it is dropped.
QString TopicFile(const QUrl& url) {
    if (url.scheme() != QLatin1String("qrc")) return {};
    const QString path = url.path();
    const QString prefix = QStringLiteral("/help/");
    if (!path.startsWith(prefix)) return {};
    return path.mid(prefix.size());
}

// Each entry's title comes from reading its page, so one call reads all 27 pages.
QList<HelpTopic> HelpTopics() {
    QList<HelpTopic> topics;
    for (const char* file : kOrder) {
        const QString name = QString::fromLatin1(file);
        topics.append({name, TopicTitle(name)});
    }
    return topics;
}

QString TopicTitle(const QString& file) {
    // The lazy match takes only the first title. DotMatchesEverything lets a title span line
    // breaks, and simplified() collapses its inner whitespace.
    static const QRegularExpression title(QStringLiteral("<title>(.*?)</title>"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = title.match(readPage(file));
    return match.hasMatch() ? match.captured(1).simplified() : QString();
}

// Converting through QTextDocument keeps tags and entities out of the text that searches match
// against.
QString TopicText(const QString& file) {
    const QString html = readPage(file);
    if (html.isEmpty()) return {};
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

QList<HelpTopic> FindTopics(const QString& query) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = query.split(blanks, Qt::SkipEmptyParts);
    QList<HelpTopic> found;
    if (words.isEmpty()) return found;
    for (const HelpTopic& topic : HelpTopics()) {
        // Words are split on whitespace, so none holds a newline, and a word cannot match across
        // the join of title and text.
        const QString text = topic.title + QLatin1Char('\n') + TopicText(topic.file);
        bool all = true;
        // Each word must occur as a substring. For "sort order", a page is found only if both
        // "sort" and "order" appear somewhere in its title or text.
        for (const QString& word : words) {
            if (!text.contains(word, Qt::CaseInsensitive)) {
                all = false;
                break;
            }
        }
        if (all) found.append(topic);
    }
    return found;
}

} // namespace help
