#include "reports/ReportPages.h"

#include "core/Cp1252.h"
#include "reports/PageCanvas.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace reports {

namespace {

// Positions are kept in whole units of 1/1200 inch, the resolution the page model measures
// at: finer than any printer's dot, and a page's coordinates fit in two varint bytes.
constexpr double kUnitsPerInch = PageCanvas::kMeasureDpi;

// Box lines are a hundredth of an inch thick on paper, and never thinner than one dot of the
// device they are drawn on, so they do not fade away in a small zoom.
constexpr double kLineWidthInches = 0.01;

// The operations of a page's list. Each is one byte followed by its operands, numbers as
// varints (signed ones zigzag-coded).
enum Op : uint8_t {
    OpFont = 1,     // font index
    OpText = 2,     // x, y, width, height, alignment, length, Windows-1252 bytes
    OpTextUtf8 = 3, // as OpText, the bytes in UTF-8
    OpLine = 4,     // x1, y1, x2, y2
};

// The alignments the page model uses, as one byte: the horizontal part in the low bits, the
// vertical one in the high bits.
uint8_t alignmentCode(Qt::Alignment alignment) {
    uint8_t code = 0;
    if (alignment & Qt::AlignRight)
        code = 1;
    else if (alignment & Qt::AlignHCenter)
        code = 2;
    if (alignment & Qt::AlignBottom)
        code |= 1 << 4;
    else if (alignment & Qt::AlignVCenter)
        code |= 2 << 4;
    return code;
}

Qt::Alignment alignmentFromCode(uint8_t code) {
    Qt::Alignment alignment;
    switch (code & 0x0F) {
    case 1:
        alignment = Qt::AlignRight;
        break;
    case 2:
        alignment = Qt::AlignHCenter;
        break;
    default:
        alignment = Qt::AlignLeft;
    }
    switch (code >> 4) {
    case 1:
        alignment |= Qt::AlignBottom;
        break;
    case 2:
        alignment |= Qt::AlignVCenter;
        break;
    default:
        alignment |= Qt::AlignTop;
    }
    return alignment;
}

void putUnsigned(QByteArray& out, uint32_t value) {
    while (value >= 0x80) {
        out.append(static_cast<char>((value & 0x7F) | 0x80));
        value >>= 7;
    }
    out.append(static_cast<char>(value));
}

// Inches to whole units, zigzag-coded so that the odd position left of or above the page
// (a box line of a column that starts at the edge) costs no more than one on it. Positions
// are held within +-1,000 inches: nothing the page model draws comes near it.
void putPosition(QByteArray& out, double inches) {
    const double units = std::clamp(std::round(inches * kUnitsPerInch), -1.2e6, 1.2e6);
    const auto value = static_cast<int32_t>(units);
    putUnsigned(out, (static_cast<uint32_t>(value) << 1) ^ static_cast<uint32_t>(value >> 31));
}

// Reads a page's list. Every read is checked against its end: a list that ends early (which
// only a fault of ours could cause) stops the page there instead of reading past it.
class Reader {
public:
    explicit Reader(const QByteArray& bytes)
        : at_(reinterpret_cast<const uint8_t*>(bytes.constData())), end_(at_ + bytes.size()) {}

    bool atEnd() const { return at_ >= end_; }

    std::optional<uint32_t> unsignedValue() {
        uint32_t value = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            if (at_ >= end_) return std::nullopt;
            const uint8_t byte = *at_++;
            value |= static_cast<uint32_t>(byte & 0x7F) << shift;
            if (!(byte & 0x80)) return value;
        }
        return std::nullopt;
    }

    std::optional<double> position() {
        const std::optional<uint32_t> coded = unsignedValue();
        if (!coded) return std::nullopt;
        const auto value = static_cast<int32_t>((*coded >> 1) ^ (~(*coded & 1) + 1));
        return value / kUnitsPerInch;
    }

    std::optional<uint8_t> byte() {
        if (at_ >= end_) return std::nullopt;
        return *at_++;
    }

    std::optional<QByteArray> bytes(uint32_t count) {
        if (static_cast<std::ptrdiff_t>(count) > end_ - at_) return std::nullopt;
        QByteArray taken(reinterpret_cast<const char*>(at_), static_cast<qsizetype>(count));
        at_ += count;
        return taken;
    }

private:
    const uint8_t* at_;
    const uint8_t* end_;
};

// What a page's list is turned into, one call per operation.
class PageVisitor {
public:
    virtual ~PageVisitor() = default;
    virtual void font(int index) = 0;
    virtual void text(const QRectF& inches, Qt::Alignment alignment, const QString& text) = 0;
    virtual void line(const QLineF& inches) = 0;
};

void readPage(const QByteArray& compressed, PageVisitor& visitor) {
    const QByteArray list = qUncompress(compressed);
    Reader in(list);
    while (!in.atEnd()) {
        const std::optional<uint8_t> op = in.byte();
        if (!op) return;
        switch (*op) {
        case OpFont: {
            const std::optional<uint32_t> index = in.unsignedValue();
            if (!index) return;
            visitor.font(static_cast<int>(*index));
            break;
        }
        case OpText:
        case OpTextUtf8: {
            const auto x = in.position(), y = in.position(), w = in.position(), h = in.position();
            const std::optional<uint8_t> alignment = in.byte();
            const std::optional<uint32_t> length = in.unsignedValue();
            if (!x || !y || !w || !h || !alignment || !length) return;
            const std::optional<QByteArray> bytes = in.bytes(*length);
            if (!bytes) return;
            const QString text = *op == OpText ? core::fromTableText(std::string_view(*bytes))
                                               : QString::fromUtf8(*bytes);
            visitor.text(QRectF(*x, *y, *w, *h), alignmentFromCode(*alignment), text);
            break;
        }
        case OpLine: {
            const auto x1 = in.position(), y1 = in.position(), x2 = in.position(),
                       y2 = in.position();
            if (!x1 || !y1 || !x2 || !y2) return;
            visitor.line(QLineF(*x1, *y1, *x2, *y2));
            break;
        }
        default:
            return;
        }
    }
}

// Text in a color of the report font, or in its grey where the preview shows no color: dark
// enough to read on white, so that a yellow title does not vanish.
QColor textColor(int32_t fontColor, bool color) {
    const QColor rgb(fontColor & 0xFF, (fontColor >> 8) & 0xFF, (fontColor >> 16) & 0xFF);
    if (color) return rgb;
    const int grey = qGray(rgb.rgb()) / 2;
    return QColor(grey, grey, grey);
}

class Painting : public PageVisitor {
public:
    Painting(QPainter& painter, const std::vector<ReportFont>& fonts, double dotsPerInch,
             bool color)
        : painter_(painter), fonts_(fonts), color_(color) {
        // The painter's units are the device's own dots (dpiX_ to the inch), scaled by the
        // zoom: a font's point size then means what it means on that device, and the zoom
        // enlarges text and positions alike.
        const QPaintDevice* device = painter.device();
        dpiX_ = device ? device->logicalDpiX() : 96;
        dpiY_ = device ? device->logicalDpiY() : 96;
        painter_.scale(dotsPerInch / dpiX_, dotsPerInch / dpiY_);
        QPen pen(Qt::black);
        pen.setWidthF(std::max(kLineWidthInches * dpiX_, dpiX_ / dotsPerInch));
        pen.setCapStyle(Qt::SquareCap);
        linePen_ = pen;
    }

    void font(int index) override {
        if (index < 0 || index >= static_cast<int>(fonts_.size())) return;
        const ReportFont& font = fonts_[static_cast<size_t>(index)];
        painter_.setFont(PageCanvas::qfontFor(font));
        textPen_ = QPen(textColor(font.FontColor, color_));
    }

    void text(const QRectF& inches, Qt::Alignment alignment, const QString& text) override {
        painter_.setPen(textPen_);
        // Texts were fitted to their columns when the page was laid out; a hair wider here
        // must still show whole, not clipped at the column.
        painter_.drawText(device(inches),
                          static_cast<int>(alignment) | Qt::TextDontClip | Qt::TextSingleLine,
                          text);
    }

    void line(const QLineF& inches) override {
        painter_.setPen(linePen_);
        painter_.drawLine(QLineF(inches.x1() * dpiX_, inches.y1() * dpiY_, inches.x2() * dpiX_,
                                 inches.y2() * dpiY_));
    }

private:
    QRectF device(const QRectF& inches) const {
        return QRectF(inches.x() * dpiX_, inches.y() * dpiY_, inches.width() * dpiX_,
                      inches.height() * dpiY_);
    }

    QPainter& painter_;
    const std::vector<ReportFont>& fonts_;
    bool color_;
    double dpiX_ = 96;
    double dpiY_ = 96;
    QPen textPen_{Qt::black};
    QPen linePen_;
};

class Collecting : public PageVisitor {
public:
    void font(int index) override { font_ = index; }
    void text(const QRectF& inches, Qt::Alignment alignment, const QString& text) override {
        runs.push_back({inches, alignment, text, font_});
    }
    void line(const QLineF&) override {}

    std::vector<ReportPages::TextRun> runs;

private:
    int font_ = -1;
};

} // namespace

ReportPages::ReportPages() : pageSize_(8.5, 11) {}

void ReportPages::setPageSize(const QSizeF& inches) {
    if (!(inches.width() > 0 && inches.height() > 0 && inches.width() < 1000 &&
          inches.height() < 1000))
        throw std::invalid_argument("A report page must be between 0 and 1,000 inches wide "
                                    "and high.");
    pageSize_ = inches;
}

std::size_t ReportPages::storedBytes() const {
    std::size_t bytes = sizeof(*this) + pages_.capacity() * sizeof(QByteArray) +
                        fonts_.capacity() * sizeof(ReportFont);
    for (const QByteArray& page : pages_)
        bytes += static_cast<std::size_t>(page.capacity()) + sizeof(QArrayData);
    return bytes;
}

void ReportPages::clear() {
    pages_.clear();
    fonts_.clear();
    recording_.clear();
    recordingPage_ = false;
}

void ReportPages::beginPage() {
    recording_.clear();
    recordingPage_ = true;
}

int ReportPages::fontIndex(const ReportFont& font) {
    const auto known = std::find(fonts_.begin(), fonts_.end(), font);
    if (known != fonts_.end()) return static_cast<int>(known - fonts_.begin());
    fonts_.push_back(font);
    return static_cast<int>(fonts_.size() - 1);
}

void ReportPages::setFont(const ReportFont& font) {
    recording_.append(static_cast<char>(OpFont));
    putUnsigned(recording_, static_cast<uint32_t>(fontIndex(font)));
}

void ReportPages::drawText(const QRectF& inches, Qt::Alignment alignment, const QString& text) {
    const std::optional<std::string> bytes = core::toTableText(text);
    recording_.append(static_cast<char>(bytes ? OpText : OpTextUtf8));
    putPosition(recording_, inches.x());
    putPosition(recording_, inches.y());
    putPosition(recording_, inches.width());
    putPosition(recording_, inches.height());
    recording_.append(static_cast<char>(alignmentCode(alignment)));
    const QByteArray kept = bytes ? QByteArray::fromStdString(*bytes) : text.toUtf8();
    putUnsigned(recording_, static_cast<uint32_t>(kept.size()));
    recording_.append(kept);
}

void ReportPages::drawLine(const QLineF& inches) {
    recording_.append(static_cast<char>(OpLine));
    putPosition(recording_, inches.x1());
    putPosition(recording_, inches.y1());
    putPosition(recording_, inches.x2());
    putPosition(recording_, inches.y2());
}

void ReportPages::endPage() {
    if (!recordingPage_) return;
    // Level 6: nearly all that level 9 gains, at a third of its time.
    QByteArray page = qCompress(recording_, 6);
    page.squeeze();
    pages_.push_back(std::move(page));
    recording_.clear();
    recordingPage_ = false;
}

void ReportPages::paintPage(int page, QPainter& painter, double dotsPerInch, bool color) const {
    if (page < 1 || page > pageCount() || !(dotsPerInch > 0)) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    Painting painting(painter, fonts_, dotsPerInch, color);
    readPage(pages_[static_cast<size_t>(page - 1)], painting);
    painter.restore();
}

std::vector<ReportPages::TextRun> ReportPages::pageTexts(int page) const {
    if (page < 1 || page > pageCount()) return {};
    Collecting collecting;
    readPage(pages_[static_cast<size_t>(page - 1)], collecting);
    return std::move(collecting.runs);
}

} // namespace reports
