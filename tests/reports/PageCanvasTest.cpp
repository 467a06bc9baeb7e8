#include "reports/PageCanvas.h"

#include "core/Cp1252.h"

#include <QFontMetricsF>
#include <QImage>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace reports {
namespace {

// Records what the canvas asks a drawing output to draw.
class TracingCanvas : public PageCanvas {
public:
    TracingCanvas() : PageCanvas(8.5, 11) { setDrawing(true); }

    struct Text {
        QRectF rect;
        Qt::Alignment alignment;
        QString text;
    };
    std::vector<Text> texts;
    std::vector<QLineF> lines;
    std::vector<int> started;
    int finished = 0;

protected:
    void pageStarted(int number) override { started.push_back(number); }
    void pageFinished() override { ++finished; }
    void drawText(const QRectF& inches, Qt::Alignment alignment, const QString& text) override {
        texts.push_back({inches, alignment, text});
    }
    void drawLine(const QLineF& inches) override { lines.push_back(inches); }
};

double qtWidth(const ReportFont& font, const std::string& text) {
    QImage device(1, 1, QImage::Format_Mono);
    const int dotsPerMeter = qRound(PageCanvas::kMeasureDpi / 0.0254);
    device.setDotsPerMeterX(dotsPerMeter);
    device.setDotsPerMeterY(dotsPerMeter);
    const QFontMetricsF metrics(PageCanvas::qfontFor(font), &device);
    return metrics.horizontalAdvance(core::fromTableText(text)) / PageCanvas::kMeasureDpi;
}

// The canvas adds up cached advances per character; Qt lays out the whole string. For the
// texts of an inventory they must agree, or fitted texts would overflow their columns.
TEST(PageCanvas, TextWidthsAgreeWithQtsLayout) {
    const std::vector<std::string> texts = {
        "Living Room",
        "AVATAR To Ty Wa",
        "office fiffle ffl",
        "1,234,567.50",
        "Caf\xE9 na\xEFve",
        "\x80 12 \x93quoted\x94",
        "",
    };
    ReportFont bold{.FontName = "Arial", .FontSize = 10, .Bold = true};
    ReportFont mono{.FontName = "Courier New", .FontSize = 8, .Italic = true};
    for (const ReportFont& font : {ReportFont{}, bold, mono}) {
        PageCanvas canvas(8.5, 11);
        canvas.setFont(font);
        for (const std::string& text : texts) {
            EXPECT_NEAR(canvas.textWidth(text), qtWidth(font, text), 1e-5)
                << font.FontName << " " << font.FontSize << ": " << text;
        }
    }
}

// The number of lines left follows the current font, and a section exactly n lines high
// holds n of them.
TEST(PageCanvas, LinesLeftFollowTheFontAndTheCursor) {
    PageCanvas canvas(8.5, 11);
    canvas.beginPage();
    canvas.setFont(ReportFont{.FontSize = 10});
    const double big = canvas.lineHeight();
    canvas.setFont(ReportFont{.FontSize = 8});
    const double small = canvas.lineHeight();
    ASSERT_GT(big, small);
    ASSERT_GT(small, 0);

    canvas.setSection(1.25, 1.25 + 7 * small);
    EXPECT_EQ(canvas.linesLeft(), 7);
    canvas.newLine();
    EXPECT_EQ(canvas.linesLeft(), 6);
    EXPECT_DOUBLE_EQ(canvas.cursor(), 1.25 + small);
    canvas.setFont(ReportFont{.FontSize = 10});
    EXPECT_EQ(canvas.linesLeft(), static_cast<int>(6 * small / big));
    for (int i = 0; i < 10; ++i)
        canvas.newLine();
    EXPECT_EQ(canvas.linesLeft(), 0);
    canvas.setSection(2, 1); // upside down: no room at all
    EXPECT_EQ(canvas.linesLeft(), 0);
}

// Texts land inside their stop's inner margins with the stop's alignment; box lines go
// around the stops used on the line only, and only when the line ends.
TEST(PageCanvas, TabStopsPlaceTextAndDrawTheirBoxes) {
    TracingCanvas canvas;
    canvas.beginPage();
    canvas.setSection(1, 10);
    canvas.addTab({.left = 0.5, .width = 2, .justify = Justify::Left, .boxes = BoxAll});
    canvas.addTab({.left = 2.5, .width = 1, .justify = Justify::Right, .boxes = BoxBottom});
    canvas.addTab({.left = 3.5, .width = 1, .justify = Justify::Center, .boxes = BoxAll});
    canvas.printTab("Lamp");
    canvas.printTab("Size:");
    EXPECT_TRUE(canvas.lines.empty());
    canvas.newLine();

    const double h = canvas.lineHeight();
    ASSERT_EQ(canvas.texts.size(), 2u);
    EXPECT_EQ(canvas.texts[0].text, QStringLiteral("Lamp"));
    EXPECT_EQ(canvas.texts[0].rect, QRectF(0.52, 1, 1.96, h));
    EXPECT_EQ(canvas.texts[0].alignment, Qt::AlignTop | Qt::AlignLeft);
    EXPECT_EQ(canvas.texts[1].rect, QRectF(2.52, 1, 0.96, h));
    EXPECT_EQ(canvas.texts[1].alignment, Qt::AlignTop | Qt::AlignRight);
    const std::vector<QLineF> expected = {
        {0.5, 1, 0.5, 1 + h},     {2.5, 1, 2.5, 1 + h},     {0.5, 1, 2.5, 1},
        {0.5, 1 + h, 2.5, 1 + h}, {2.5, 1 + h, 3.5, 1 + h}, // the third stop took no text
    };
    EXPECT_EQ(canvas.lines, expected);

    // An empty line draws no boxes; the stops start again from the first.
    canvas.newLine();
    EXPECT_EQ(canvas.lines.size(), expected.size());
    canvas.printTab("again");
    EXPECT_EQ(canvas.texts.back().rect.left(), 0.52);
    EXPECT_EQ(canvas.texts.back().rect.top(), 1 + 2 * h);
}

TEST(PageCanvas, FootersKeepInsideTheMarginsAndPagesAreNumbered) {
    TracingCanvas canvas;
    canvas.setMargins(0.5, 0.5, 0.75, 1);
    canvas.beginPage();
    canvas.setSection(10, 10.5);
    canvas.printFooter("Page 1", Justify::Left);
    canvas.printFooter("3/4/2024", Justify::Right);
    canvas.printCentered("TOTALS", 4);
    canvas.endPage();
    canvas.beginPage();
    canvas.endPage();

    ASSERT_EQ(canvas.texts.size(), 3u);
    EXPECT_EQ(canvas.texts[0].rect, QRectF(0.75, 10, 6.75, canvas.lineHeight()));
    EXPECT_EQ(canvas.texts[0].alignment, Qt::AlignTop | Qt::AlignLeft);
    EXPECT_EQ(canvas.texts[1].alignment, Qt::AlignTop | Qt::AlignRight);
    EXPECT_DOUBLE_EQ(canvas.texts[2].rect.center().x(), 4);
    EXPECT_EQ(canvas.started, (std::vector<int>{1, 2}));
    EXPECT_EQ(canvas.finished, 2);
    EXPECT_EQ(canvas.pageNumber(), 2);
}

} // namespace
} // namespace reports
