#include "reports/ReportPages.h"

#include "core/Cp1252.h"
#include "reports/PageCanvas.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPen>

#include <zlib.h>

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

// zlib's level: the lists are small and repetitive, and a higher level gains a tenth in size
// for three times the time.
constexpr int kCompressionLevel = 1;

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

// A page is stored as its list's length (4 bytes, little-endian) and the list deflated by
// zlib. One deflate stream serves every page of the thread: setting up a fresh one costs more
// than compressing a page.
class Deflater {
public:
    Deflater() { ok_ = deflateInit(&stream_, kCompressionLevel) == Z_OK; }
    ~Deflater() {
        if (ok_) deflateEnd(&stream_);
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    QByteArray compress(const std::string& list) {
        if (!ok_ || deflateReset(&stream_) != Z_OK)
            throw std::runtime_error("The report's pages cannot be compressed.");
        const auto size = static_cast<uLong>(list.size());
        QByteArray page(static_cast<qsizetype>(4 + deflateBound(&stream_, size)),
                        Qt::Uninitialized);
        for (int i = 0; i < 4; ++i)
            page[i] = static_cast<char>((size >> (8 * i)) & 0xFF);
        stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(list.data()));
        stream_.avail_in = static_cast<uInt>(size);
        stream_.next_out = reinterpret_cast<Bytef*>(page.data() + 4);
        stream_.avail_out = static_cast<uInt>(page.size() - 4);
        if (deflate(&stream_, Z_FINISH) != Z_STREAM_END)
            throw std::runtime_error("The report's pages cannot be compressed.");
        page.truncate(static_cast<qsizetype>(4 + stream_.total_out));
        page.squeeze();
        return page;
    }

private:
    z_stream stream_{};
    bool ok_ = false;
};

// The list of a stored page; empty for a page that does not inflate to its stored length
// (which only a fault of ours could cause).
std::string inflatePage(const QByteArray& page) {
    if (page.size() < 4) return {};
    uLong size = 0;
    for (int i = 0; i < 4; ++i)
        size |= static_cast<uLong>(static_cast<uint8_t>(page[i])) << (8 * i);
    std::string list(size, '\0');
    uLongf inflated = size;
    if (uncompress(reinterpret_cast<Bytef*>(list.data()), &inflated,
                   reinterpret_cast<const Bytef*>(page.constData() + 4),
                   static_cast<uLong>(page.size() - 4)) != Z_OK ||
        inflated != size)
        return {};
    return list;
}

void putUnsigned(std::string& out, uint32_t value) {
    while (value >= 0x80) {
        out.push_back(static_cast<char>((value & 0x7F) | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<char>(value));
}

// Inches to whole units. Positions are held within +-1,000 inches: nothing the page model
// draws comes near it.
int32_t units(double inches) {
    return static_cast<int32_t>(std::clamp(std::round(inches * kUnitsPerInch), -1.2e6, 1.2e6));
}

// A number that may be negative, zigzag-coded so that a small step back costs no more than
// a small step forward.
void putSigned(std::string& out, int32_t value) {
    putUnsigned(out, (static_cast<uint32_t>(value) << 1) ^ static_cast<uint32_t>(value >> 31));
}

// Each operation's four numbers are written as their differences from the previous operation
// of its kind: the columns of a line repeat their widths and the lines of a page step down by
// one line height, so most differences fit in a byte.
void putSteps(std::string& out, ReportPages::Quad& last, const ReportPages::Quad& next) {
    for (size_t i = 0; i < next.size(); ++i)
        putSigned(out, next[i] - last[i]);
    last = next;
}

// Reads a page's list. Every read is checked against its end: a list that ends early (which
// only a fault of ours could cause) stops the page there instead of reading past it.
class Reader {
public:
    explicit Reader(const std::string& bytes)
        : at_(reinterpret_cast<const uint8_t*>(bytes.data())), end_(at_ + bytes.size()) {}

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

    // The four numbers of an operation, from their differences to the last ones, in inches.
    std::optional<std::array<double, 4>> steps(ReportPages::Quad& last) {
        std::array<double, 4> inches{};
        for (size_t i = 0; i < last.size(); ++i) {
            const std::optional<uint32_t> coded = unsignedValue();
            if (!coded) return std::nullopt;
            const auto step = static_cast<int32_t>((*coded >> 1) ^ (~(*coded & 1) + 1));
            last[i] =
                static_cast<int32_t>(static_cast<uint32_t>(last[i]) + static_cast<uint32_t>(step));
            inches[i] = last[i] / kUnitsPerInch;
        }
        return inches;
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
    const std::string list = inflatePage(compressed);
    Reader in(list);
    ReportPages::Quad lastText{};
    ReportPages::Quad lastLine{};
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
            const std::optional<std::array<double, 4>> rect = in.steps(lastText);
            const std::optional<uint8_t> alignment = in.byte();
            const std::optional<uint32_t> length = in.unsignedValue();
            if (!rect || !alignment || !length) return;
            const std::optional<QByteArray> bytes = in.bytes(*length);
            if (!bytes) return;
            const QString text = *op == OpText ? core::fromTableText(std::string_view(*bytes))
                                               : QString::fromUtf8(*bytes);
            const auto [x, y, w, h] = *rect;
            visitor.text(QRectF(x, y, w, h), alignmentFromCode(*alignment), text);
            break;
        }
        case OpLine: {
            const std::optional<std::array<double, 4>> ends = in.steps(lastLine);
            if (!ends) return;
            const auto [y1, x1, y2, x2] = *ends;
            visitor.line(QLineF(x1, y1, x2, y2));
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
    pageLines_.clear();
    recordingPage_ = false;
}

void ReportPages::beginPage() {
    recording_.clear();
    lastText_ = Quad{};
    pageLines_.clear();
    recordingPage_ = true;
}

int ReportPages::fontIndex(const ReportFont& font) {
    const auto known = std::find(fonts_.begin(), fonts_.end(), font);
    if (known != fonts_.end()) return static_cast<int>(known - fonts_.begin());
    fonts_.push_back(font);
    return static_cast<int>(fonts_.size() - 1);
}

void ReportPages::setFont(const ReportFont& font) {
    recording_.push_back(static_cast<char>(OpFont));
    putUnsigned(recording_, static_cast<uint32_t>(fontIndex(font)));
}

void ReportPages::drawText(const QRectF& inches, Qt::Alignment alignment, const QString& text) {
    const std::optional<std::string> bytes = core::toTableText(text);
    recording_.push_back(static_cast<char>(bytes ? OpText : OpTextUtf8));
    putSteps(recording_, lastText_,
             {units(inches.x()), units(inches.y()), units(inches.width()), units(inches.height())});
    recording_.push_back(static_cast<char>(alignmentCode(alignment)));
    const std::string kept = bytes ? *bytes : text.toUtf8().toStdString();
    putUnsigned(recording_, static_cast<uint32_t>(kept.size()));
    recording_ += kept;
}

void ReportPages::drawLine(const QLineF& inches) {
    Quad line{units(inches.y1()), units(inches.x1()), units(inches.y2()), units(inches.x2())};
    if (std::pair(line[2], line[3]) < std::pair(line[0], line[1]))
        line = {line[2], line[3], line[0], line[1]};
    pageLines_.push_back(line);
}

void ReportPages::endPage() {
    if (!recordingPage_) return;
    // The lines go last, all black and in page order, top to bottom: each then differs
    // little from the one before. Neighbouring boxes share their edges (the right line of one
    // column is the left of the next, the bottom of one row the top of the next); each is kept
    // once, which also keeps antialiased edges from darkening where they would be drawn twice.
    std::sort(pageLines_.begin(), pageLines_.end());
    pageLines_.erase(std::unique(pageLines_.begin(), pageLines_.end()), pageLines_.end());
    Quad last{};
    for (const Quad& line : pageLines_) {
        recording_.push_back(static_cast<char>(OpLine));
        putSteps(recording_, last, line);
    }
    static thread_local Deflater deflater;
    QByteArray page = deflater.compress(recording_);
    pages_.push_back(std::move(page));
    recording_.clear();
    pageLines_.clear();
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
