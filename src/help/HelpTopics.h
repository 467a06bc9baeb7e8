#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <span>

// The program's help: pages of HTML compiled into the program, and the keywords by which the
// windows ask for them.
namespace help {

// Registers the compiled-in pages. The help library is static, so the program must do this
// itself before the first page is read; calling it again does no harm.
void InitHelpResources();

// A help page: its file name among the compiled-in pages ("contents.html") and its title.
struct HelpTopic {
    QString file;
    QString title;
};

// A keyword a window asks for, and the page it opens.
struct KeywordTopic {
    const char* keyword;
    const char* file;
};

// Every keyword the windows use.
std::span<const KeywordTopic> HelpKeywords();

// The page that lists all the others.
QString ContentsTopic();

// The page a help request opens: the keyword's page, matched without regard to case; the
// contents page for an empty keyword and for one no page is indexed under.
QString TopicForKeyword(const QString& keyword);

// Whether some page is indexed under the keyword.
bool IsKnownKeyword(const QString& keyword);

// Where the page lives among the resources (":/help/contents.html") and as a URL
// ("qrc:/help/contents.html"), which the links between pages are relative to.
QString TopicPath(const QString& file);
QUrl TopicUrl(const QString& file);
// The page's file name from its URL; empty when the URL is no help page.
QString TopicFile(const QUrl& url);

// All pages in the order of the contents list.
QList<HelpTopic> HelpTopics();
// The page's title as its <title> gives it; empty for a missing page.
QString TopicTitle(const QString& file);
// The page's text without markup; empty for a missing page.
QString TopicText(const QString& file);

// The pages whose title or text holds every word of the query, in contents order, without
// regard to case. A query without words finds nothing.
QList<HelpTopic> FindTopics(const QString& query);

} // namespace help
