/*
 * Tests the tip texts and the chooser that walks through them, and the help topics the windows
 * open. Keywords are written out here and checked to map to distinct, existing pages with titles,
 * while empty or unknown keywords fall back to the contents page. The contents list is compared
 * with the pages compiled into the :/help resources, every href in every page is resolved and
 * checked down to its anchor, and the search must return only pages holding all the query's words.
 */
#include "help/HelpTopics.h"
#include "help/Tips.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// ---- Tips ---------------------------------------------------------------------------------

TEST(TipsTest, EveryTipIsThereAndFitsTheLabel) {
    // Tips are numbered from 1 to TipCount, and 130 characters is the length the test allows each
    // one.
    for (int number = 1; number <= help::TipCount; ++number) {
        const QString tip = help::TipText(number);
        EXPECT_FALSE(tip.isEmpty()) << number;
        EXPECT_LE(tip.size(), 130) << number;
    }
    EXPECT_EQ(help::TipText(1), QStringLiteral("You can rename database fields to your liking."));
    EXPECT_EQ(help::TipText(24), QStringLiteral("A \"Browse Mode\" is available where a user has "
                                                "access to the data, but cannot change it."));
    // Numbers outside 1 to TipCount give an empty text.
    EXPECT_TRUE(help::TipText(0).isEmpty());
    EXPECT_TRUE(help::TipText(25).isEmpty());
}

TEST(TipsTest, FirstTipComesFromTheRandomSource) {
    // The source answers 0..bound-1; tips are numbered from 1. Faulty answers still land on a
    // tip: 24 % 24 = 0 gives tip 1, -1 becomes 23 and gives tip 24.
    const struct {
        int drawn;
        int tip;
    } cases[] = {{0, 1}, {9, 10}, {23, 24}, {24, 1}, {-1, 24}};
    for (const auto& c : cases) {
        int asked = 0;
        // The chooser is handed a source of random numbers below a bound; asked records that
        // bound, which must be TipCount.
        help::TipChooser chooser([&](int bound) {
            asked = bound;
            return c.drawn;
        });
        EXPECT_EQ(chooser.first(), c.tip) << c.drawn;
        EXPECT_EQ(asked, help::TipCount);
    }
}

TEST(TipsTest, NextWrapsAndComesBackAfterAFullRound) {
    // Drawing 23 gives tip 24, and the next press wraps round to tip 1.
    help::TipChooser chooser([](int) { return 23; });
    EXPECT_EQ(chooser.first(), 24);
    EXPECT_EQ(chooser.next(), 1);
    // Starting from tip 7, TipCount - 1 presses must reach every other tip once; one more press
    // comes back to the start.
    help::TipChooser round([](int) { return 6; });
    const int start = round.first();
    QSet<int> seen{start};
    for (int press = 1; press < help::TipCount; ++press)
        seen.insert(round.next());
    EXPECT_EQ(seen.size(), help::TipCount);
    EXPECT_EQ(round.next(), start);
}

// ---- Topics -------------------------------------------------------------------------------

// The keywords the windows ask for, written out here rather than taken from the program's
// table, so that a keyword misspelt there is caught.
const char* const kWindowKeywords[] = {
    "Input Window",
    "Search Window",
    "Viewer Configuration Title",
    "Viewer Configuration Look",
    "Viewer Configuration Show",
    "Viewer Configuration Widths",
    "Viewer Configuration Order",
    "Viewer Configuration Names",
    "Export Window",
    "Import Window",
    "Report Window",
    "User Defined Reports",
    "Backup and Restore",
};

TEST(HelpTopicsTest, EveryKeywordOpensAPageOfItsOwn) {
    // The counts must agree, so the program's table holds no keyword beyond those written out
    // here.
    EXPECT_EQ(help::HelpKeywords().size(), std::size(kWindowKeywords));
    for (const char* keyword : kWindowKeywords) {
        const QString name = QString::fromLatin1(keyword);
        EXPECT_TRUE(help::IsKnownKeyword(name)) << keyword;
        const QString file = help::TopicForKeyword(name);
        // A keyword that falls back to the contents page counts as not having a page of its own.
        EXPECT_NE(file, help::ContentsTopic()) << keyword;
        EXPECT_TRUE(QFile::exists(help::TopicPath(file))) << keyword << " -> " << qPrintable(file);
        EXPECT_FALSE(help::TopicTitle(file).isEmpty()) << qPrintable(file);
    }
}

TEST(HelpTopicsTest, ViewerConfigurationPagesEachHaveTheirOwnTopic) {
    QSet<QString> files;
    for (const char* page : {"Title", "Look", "Show", "Widths", "Order", "Names"})
        files.insert(help::TopicForKeyword(QStringLiteral("Viewer Configuration ") +
                                           QString::fromLatin1(page)));
    // Six pages must give six distinct files.
    EXPECT_EQ(files.size(), 6);
}

TEST(HelpTopicsTest, EmptyAndUnknownKeywordsOpenTheContents) {
    EXPECT_EQ(help::TopicForKeyword(QString()), help::ContentsTopic());
    EXPECT_EQ(help::TopicForKeyword(QStringLiteral("No Such Window")), help::ContentsTopic());
    EXPECT_FALSE(help::IsKnownKeyword(QStringLiteral("No Such Window")));
    // Keywords are looked up without regard to case.
    EXPECT_EQ(help::TopicForKeyword(QStringLiteral("export window")),
              help::TopicForKeyword(QStringLiteral("Export Window")));
    EXPECT_TRUE(QFile::exists(help::TopicPath(help::ContentsTopic())));
}

TEST(HelpTopicsTest, ContentsListHoldsEveryPageOnceWithATitle) {
    // Registers the help resources so that :/help can be listed below.
    help::InitHelpResources();
    QSet<QString> listed;
    QSet<QString> titles;
    for (const help::HelpTopic& topic : help::HelpTopics()) {
        EXPECT_FALSE(listed.contains(topic.file)) << qPrintable(topic.file);
        listed.insert(topic.file);
        EXPECT_FALSE(topic.title.isEmpty()) << qPrintable(topic.file);
        EXPECT_FALSE(titles.contains(topic.title)) << qPrintable(topic.title);
        titles.insert(topic.title);
    }
    const QStringList compiled = QDir(QStringLiteral(":/help")).entryList(QDir::Files);
    // Every compiled page is listed and nothing listed is missing from the resources.
    EXPECT_EQ(listed, QSet<QString>(compiled.begin(), compiled.end()));
}

TEST(HelpTopicsTest, EveryLinkLeadsToAPage) {
    // Captures the href value, which is then resolved against the page's own URL so that relative
    // links work.
    static const QRegularExpression link(QStringLiteral("href=\"([^\"]*)\""));
    for (const help::HelpTopic& topic : help::HelpTopics()) {
        QFile page(help::TopicPath(topic.file));
        ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << qPrintable(topic.file);
        const QString html = QString::fromUtf8(page.readAll());
        for (const QRegularExpressionMatch& match : link.globalMatch(html)) {
            const QUrl target = help::TopicUrl(topic.file).resolved(QUrl(match.captured(1)));
            // An empty name means the link leads outside the help pages.
            const QString file = help::TopicFile(target);
            EXPECT_FALSE(file.isEmpty())
                << qPrintable(topic.file) << ": " << qPrintable(match.captured(1));
            EXPECT_TRUE(QFile::exists(help::TopicPath(file)))
                << qPrintable(topic.file) << ": " << qPrintable(match.captured(1));
            // A link to a place inside a page needs the anchor to be there.
            if (target.hasFragment()) {
                QFile linked(help::TopicPath(file));
                ASSERT_TRUE(linked.open(QIODevice::ReadOnly));
                // The anchor is looked for as the literal text id="fragment" in the linked page.
                const QString anchor = QStringLiteral("id=\"%1\"").arg(target.fragment());
                EXPECT_TRUE(QString::fromUtf8(linked.readAll()).contains(anchor))
                    << qPrintable(topic.file) << ": " << qPrintable(match.captured(1));
            }
        }
    }
}

TEST(HelpTopicsTest, SearchFindsPagesHoldingEveryWord) {
    const auto files = [](const QString& query) {
        QStringList names;
        for (const help::HelpTopic& topic : help::FindTopics(query))
            names.append(topic.file);
        return names;
    };
    // A query of blanks only finds nothing.
    EXPECT_TRUE(files(QStringLiteral("   ")).isEmpty());
    EXPECT_TRUE(files(QStringLiteral("zzzqqq")).isEmpty());
    // Both words on the page, in any case and order.
    EXPECT_TRUE(files(QStringLiteral("SPREADSHEET export"))
                    .contains(QStringLiteral("task-export-spreadsheet.html")));
    const QStringList both = files(QStringLiteral("insurance statement"));
    EXPECT_TRUE(both.contains(QStringLiteral("task-insurance-report.html")));
    for (const QString& file : both) {
        // Each result must hold both words, in its text or its title.
        const QString text = help::TopicText(file) + help::TopicTitle(file);
        EXPECT_TRUE(text.contains(QStringLiteral("insurance"), Qt::CaseInsensitive));
        EXPECT_TRUE(text.contains(QStringLiteral("statement"), Qt::CaseInsensitive));
    }
}

} // namespace
