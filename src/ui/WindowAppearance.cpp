/*
 * Finds a window's designed controls, gives each the user font for its kind, zooms the window and
 * its controls by a percent, and centres it on the screen. ShowSequence runs these steps in order:
 * fonts, then either restoring a recorded design and zooming that, or zooming the window as it
 * stands, then centring and an optional move up. SaveDimensions and RestoreDimensions share a
 * GeometryRecord, so a window shown many times is always zoomed from its design and never from its
 * last zoom. Colors are stored as integers with red in the low byte; they are turned into a
 * WindowColors set that PaintControl writes into a control's palette.
 */
#include "ui/WindowAppearance.h"

#include "core/Cp1252.h"
#include "core/MessageService.h"
#include "core/Settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSizeGrip>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>

namespace ui {

namespace {

// ---- Components ---------------------------------------------------------------------------

void collectInside(QWidget* widget, std::vector<QWidget*>& out);

// Depth first, in the order of children(): each control is listed before what lies inside it, so a
// given window yields the same list every time.
void collectChildren(QWidget* parent, std::vector<QWidget*>& out) {
    for (QObject* child : parent->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        // Child windows (dialogs, popups) are windows of their own; a size grip belongs to the
        // window frame.
        if (!widget || widget->isWindow() || qobject_cast<QSizeGrip*>(widget)) continue;
        out.push_back(widget);
        collectInside(widget, out);
    }
}

// A widget whose children are controls placed by the window's designer, rather than the
// inner workings of a composite control.
bool holdsControls(const QWidget* widget) {
    // The meta objects are compared exactly, so subclasses do not match. A QLabel is a QFrame, but
    // its children are not looked into; only plain QWidget and QFrame containers, group boxes and
    // button boxes are.
    const QMetaObject* meta = widget->metaObject();
    return meta == &QWidget::staticMetaObject || meta == &QFrame::staticMetaObject ||
           qobject_cast<const QGroupBox*>(widget) || qobject_cast<const QDialogButtonBox*>(widget);
}

// Containers whose pages are not plain children. The pages of tabs and stacks are not listed
// themselves, only their contents; the scrolled widget and the splitter panes are listed.
void collectInside(QWidget* widget, std::vector<QWidget*>& out) {
    if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
        for (int i = 0; i < tabs->count(); ++i)
            collectChildren(tabs->widget(i), out);
    } else if (auto* stack = qobject_cast<QStackedWidget*>(widget)) {
        for (int i = 0; i < stack->count(); ++i)
            collectChildren(stack->widget(i), out);
    } else if (auto* scroll = qobject_cast<QScrollArea*>(widget)) {
        // The scroll area's viewport and scroll bars are skipped; only the widget it scrolls and
        // that widget's children count.
        if (QWidget* inner = scroll->widget()) {
            out.push_back(inner);
            collectChildren(inner, out);
        }
    } else if (auto* splitter = qobject_cast<QSplitter*>(widget)) {
        // Each pane is looked into like any other control, so a pane that is itself a tab widget
        // or a group box is opened in turn.
        for (int i = 0; i < splitter->count(); ++i) {
            out.push_back(splitter->widget(i));
            collectInside(splitter->widget(i), out);
        }
    } else if (holdsControls(widget)) {
        collectChildren(widget, out);
    }
}

// ---- Fonts --------------------------------------------------------------------------------

// The first kind in this order decides. A masked edit box is an edit box first, so it never
// gets that far; tool buttons, panels and data grids (QTableView) match nothing.
const UserFont* userFontFor(const QWidget* control, const UserFont& label, const UserFont& edit,
                            const UserFont& button) {
    // The result points at one of the three arguments, so it is valid only while the caller's
    // fonts live.
    if (qobject_cast<const QLabel*>(control)) return &label;
    if (qobject_cast<const QListView*>(control)) return &label;
    if (qobject_cast<const QTableWidget*>(control)) return &edit;
    if (qobject_cast<const QCheckBox*>(control)) return &label;
    if (qobject_cast<const QLineEdit*>(control)) return &edit;
    if (qobject_cast<const QRadioButton*>(control)) return &label;
    if (qobject_cast<const QPushButton*>(control)) return &button;
    if (qobject_cast<const QGroupBox*>(control)) return &label;
    if (qobject_cast<const QComboBox*>(control)) return &edit;
    return nullptr;
}

// A font size in the unit the font was given in: pixels when inPixels is set, otherwise points.
struct FontSize {
    qreal size = 0;
    bool inPixels = false;
};

FontSize fontSizeOf(const QWidget* widget) {
    const QFont font = widget->font();
    // pixelSize() is -1 for a font given in points, so only a positive value means pixels.
    if (font.pixelSize() > 0) return {static_cast<qreal>(font.pixelSize()), true};
    return {font.pointSizeF(), false};
}

// Sets the size explicitly, in the unit the widget's font uses, so that it no longer follows
// its parent's.
void setFontSize(QWidget* widget, FontSize size) {
    // A size of 0 or less, such as a slot that recorded none, leaves the font untouched.
    if (size.size <= 0) return;
    QFont font = widget->font();
    if (size.inPixels) {
        // Rounded, but never below 1 pixel: 3 pixels at 10 percent gives 0.3, which rounds to 0
        // and becomes 1.
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(size.size))));
    } else {
        font.setPointSizeF(size.size);
    }
    widget->setFont(font);
}

// ---- Geometry -----------------------------------------------------------------------------

// value * percent / 100, rounded half away from zero.
int scaled(int value, int percent) {
    // The product is taken in 64 bits so that a large coordinate times the percent cannot overflow
    // an int.
    const long long product = static_cast<long long>(value) * percent;
    // For example, 15 at 150 percent gives 2250, and (2250 + 50) / 100 = 23; -15 gives -23, not
    // -22.
    return static_cast<int>(product >= 0 ? (product + 50) / 100 : -((-product + 50) / 100));
}

// Edges are scaled rather than sizes, so that controls that meet keep meeting.
QRect scaled(const QRect& rect, int percent) {
    // For example, x 10 and width 15 at 150 percent: left 15, right edge scaled(25) = 38, width
    // 23. A neighbour that starts at 25 also starts at 38, so no gap opens.
    const int left = scaled(rect.x(), percent);
    const int top = scaled(rect.y(), percent);
    return {left, top, scaled(rect.x() + rect.width(), percent) - left,
            scaled(rect.y() + rect.height(), percent) - top};
}

// A size the window's designer fixed stays fixed, at the new size.
void keepFixed(QWidget* widget, QSize size) {
    // Equal minimum and maximum mark a fixed size. Setting it anew is needed because setGeometry
    // and resize are clamped to the old limits, which would keep the old size.
    if (widget->minimumWidth() == widget->maximumWidth()) widget->setFixedWidth(size.width());
    if (widget->minimumHeight() == widget->maximumHeight()) widget->setFixedHeight(size.height());
}

void place(QWidget* widget, const QRect& geometry) {
    keepFixed(widget, geometry.size());
    widget->setGeometry(geometry);
}

// The fixed limits are moved first; otherwise resize would be held to the old fixed size.
void setClientSize(QWidget* window, int width, int height) {
    keepFixed(window, {width, height});
    window->resize(width, height);
}

// At 100 percent nothing changes. The window is resized before its controls, and each control is
// scaled from the geometry it had before any of them moved.
void zoom(QWidget* window, const std::vector<QWidget*>& components, int percent) {
    if (percent == 100) return;
    setClientSize(window, scaled(window->width(), percent), scaled(window->height(), percent));
    // Every size is taken before any changes: a control's font may still follow its parent's.
    struct Before {
        QWidget* widget;
        QRect geometry;
        FontSize font;
    };
    std::vector<Before> before;
    before.reserve(components.size());
    for (QWidget* widget : components) {
        before.push_back({widget, widget->geometry(), fontSizeOf(widget)});
    }
    for (const Before& b : before) {
        place(b.widget, scaled(b.geometry, percent));
        // For example, 8 points at 125 percent becomes 10 points; a pixel size is rounded in
        // setFontSize.
        setFontSize(b.widget, {b.font.size * percent / 100, b.font.inPixels});
    }
}

// Built once on the first call and handed out by reference afterwards.
const core::Message& tooManyComponents() {
    static const core::Message message{
        .caption = QStringLiteral("Error"),
        .text = QStringLiteral("Too many compenents to save dimensions."),
        .buttons = core::MessageButtons::Ok,
        .icon = core::MessageIcon::Error,
    };
    return message;
}

} // namespace

// The window itself is not in the list, only the controls inside it, in the order collectChildren
// gives.
std::vector<QWidget*> WindowComponents(QWidget* window) {
    std::vector<QWidget*> components;
    collectChildren(window, components);
    return components;
}

// ---- Fonts --------------------------------------------------------------------------------

UserFont UserFont::fromFont(const QFont& font) {
    // The size is not taken: a user font carries only the face and its styles.
    return {font.family(), font.bold(), font.italic(), font.underline(), font.strikeOut()};
}

UserFont UserFont::fromSettings(const core::FontSpec& stored) {
    return {core::fromTableText(stored.name), stored.bold, stored.italic, stored.underline,
            stored.strikeout};
}

// Read anew at each call, so settings changed since the last call are seen.
Appearance Appearance::fromSettings(const core::Settings& settings) {
    return {UserFont::fromSettings(settings.LabelFont),
            UserFont::fromSettings(settings.EditFont),
            UserFont::fromSettings(settings.ButtonFont),
            {settings.ScaleFactor, settings.ScreenWidth, settings.ScreenHeight}};
}

// Only the family and the styles are set, so the size the control was designed with survives.
void UserFont::applyTo(QFont& font) const {
    font.setFamily(name);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setStrikeOut(strikeout);
}

void SetFonts(QWidget* window, const UserFont& labelFont, const UserFont& editFont,
              const UserFont& buttonFont) {
    // A control of no listed kind keeps its font as it is.
    for (QWidget* control : WindowComponents(window)) {
        const UserFont* user = userFontFor(control, labelFont, editFont, buttonFont);
        if (!user) continue;
        // Starting from the control's own font keeps the size it was designed with.
        QFont font = control->font();
        user->applyTo(font);
        control->setFont(font);
    }
}

// ---- Geometry -----------------------------------------------------------------------------

int ZoomPercent(double scaleFactor) {
    // Truncated, not rounded: a factor of 1.259 gives 125 percent, and 0.999 gives 99.
    return static_cast<int>(std::trunc(scaleFactor * 100.0));
}

// Slots are filled by index in component order. When there are more components than slots, the
// message is shown once and the rest go unrecorded. Slots past the last component are left as they
// were.
void SaveDimensions(QWidget* window, GeometryRecord& record, core::MessageService& messages) {
    record.clientWidth = window->width();
    record.clientHeight = window->height();
    const std::vector<QWidget*> components = WindowComponents(window);
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (i >= record.controls.size()) {
            messages.show(tooManyComponents());
            break;
        }
        QWidget* widget = components[i];
        const FontSize font = fontSizeOf(widget);
        record.controls[i] = {widget, widget->geometry(), font.size, font.inPixels};
    }
}

// Each slot that holds a widget gets back its recorded geometry and font size; slots without one
// are skipped.
void RestoreDimensions(QWidget* window, const GeometryRecord& record, const ScreenScale& screen) {
    setClientSize(window, record.clientWidth, record.clientHeight);
    std::vector<QWidget*> restored;
    for (const GeometrySlot& slot : record.controls) {
        if (!slot.widget) continue;
        place(slot.widget, slot.geometry);
        setFontSize(slot.widget, {slot.fontSize, slot.fontInPixels});
        restored.push_back(slot.widget);
    }
    // Only what was put back is zoomed: anything else would grow at every showing.
    zoom(window, restored, ZoomPercent(screen.scaleFactor));
    // Centring comes after the zoom, because the frame size it centres depends on the zoomed size.
    CentreWindow(window, screen.screenWidth, screen.screenHeight);
}

void ZoomWindow(QWidget* window, int percent) {
    zoom(window, WindowComponents(window), percent);
}

void CentreWindow(QWidget* window, int screenWidth, int screenHeight) {
    // The whole window, frame included, where the desktop has drawn one; integer division
    // truncates toward zero.
    const QRect frame = window->frameGeometry();
    // For example, a 1024-pixel screen and a 300-pixel frame give x = 362. A frame wider than the
    // screen gets a negative position.
    window->move((screenWidth - frame.width()) / 2, (screenHeight - frame.height()) / 2);
}

void MoveUpBy10(QWidget* window) {
    const QPoint at = window->pos();
    // A window at y 20 moves to 10; one at y 8 stays, so the move never pushes it above the top of
    // the screen.
    if (at.y() > 10) window->move(at.x(), at.y() - 10);
}

// ---- Show sequence ------------------------------------------------------------------------

void ShowSequence(QWidget* window, const Appearance& appearance, const ShowSteps& steps) {
    // Fonts are set before the zoom, so the zoom reads the font sizes the controls have after the
    // user fonts are applied.
    if (steps.setFonts) {
        SetFonts(window, appearance.labelFont, appearance.editFont, appearance.buttonFont);
    }
    // A recorded design is restored and then zoomed; without one, the window is zoomed from its
    // current sizes, which is right only for a window made anew for each showing.
    if (steps.designed) {
        RestoreDimensions(window, *steps.designed, appearance.screen);
    } else {
        ZoomWindow(window, ZoomPercent(appearance.screen.scaleFactor));
        CentreWindow(window, appearance.screen.screenWidth, appearance.screen.screenHeight);
    }
    // The move up comes last, so it is measured from the centred position.
    if (steps.moveUp) MoveUpBy10(window);
}

// ---- Colors -------------------------------------------------------------------------------

QColor colorFromSetting(std::int32_t value) {
    // Red sits in the low byte, green in the next and blue in the third; the top byte is ignored.
    // For example, 255 gives pure red and 65280 gives pure green.
    const auto bits = static_cast<std::uint32_t>(value);
    return QColor(static_cast<int>(bits & 0xFFu), static_cast<int>((bits >> 8) & 0xFFu),
                  static_cast<int>((bits >> 16) & 0xFFu));
}

std::int32_t settingFromColor(const QColor& color) {
    // toRgb converts a color given in any other spec first; alpha is dropped and the top byte
    // stays 0.
    const QColor rgb = color.toRgb();
    const auto bits = static_cast<std::uint32_t>(rgb.red()) |
                      static_cast<std::uint32_t>(rgb.green()) << 8 |
                      static_cast<std::uint32_t>(rgb.blue()) << 16;
    return static_cast<std::int32_t>(bits);
}

// Values are taken in role order: values[i] becomes the color of role i.
WindowColors WindowColors::fromSettings(std::span<const std::int32_t, ColorRoleCount> values) {
    WindowColors set;
    for (int i = 0; i < ColorRoleCount; ++i)
        set.colors[i] = colorFromSetting(values[i]);
    return set;
}

void PaintControl(QWidget* control, const WindowColors& colors, ColorPart part) {
    // The changes are made on a copy of the palette and applied once at the end.
    QPalette palette = control->palette();
    // A background stays in every state. Disabled text is drawn halfway between the text and
    // its background: the platform's own grey can all but vanish on a grey window.
    const auto background = [&](QPalette::ColorRole role, ColorRole color) {
        palette.setColor(role, colors[color]);
    };
    const auto text = [&](QPalette::ColorRole role, ColorRole color, ColorRole on) {
        palette.setColor(QPalette::Active, role, colors[color]);
        palette.setColor(QPalette::Inactive, role, colors[color]);
        const QColor fore = colors[color];
        const QColor back = colors[on];
        // For example, black text on a background of (192,192,192) is drawn disabled as
        // (96,96,96).
        palette.setColor(QPalette::Disabled, role,
                         QColor((fore.red() + back.red()) / 2, (fore.green() + back.green()) / 2,
                                (fore.blue() + back.blue()) / 2));
    };
    // Labels, panels, radio and check buttons show their parent's color until they fill their
    // own background, in the role they paint it with (Button for radio and check buttons).
    const auto surface = [&](ColorRole back, std::optional<ColorRole> fore) {
        background(QPalette::Window, back);
        // Both roles are set, because a control may paint with a role other than Window.
        background(control->backgroundRole(), back);
        if (fore) {
            text(QPalette::WindowText, *fore, back);
            text(control->foregroundRole(), *fore, back);
        }
        control->setAutoFillBackground(true);
    };
    switch (part) {
    case ColorPart::Window:
        // The window itself gets only a background; text colors come from the parts painted on it.
        surface(ColorRole::MainBackground, std::nullopt);
        break;
    case ColorPart::Headline:
        surface(ColorRole::MainBackground, ColorRole::MajorTitle);
        break;
    case ColorPart::Label:
        surface(ColorRole::MainBackground, ColorRole::MinorTitle);
        break;
    case ColorPart::Edit:
        // Edit, combo and list parts paint the Base and Text roles and leave auto-fill as it is,
        // since these controls fill their own background.
        background(QPalette::Base, ColorRole::EditBackground);
        text(QPalette::Text, ColorRole::EditText, ColorRole::EditBackground);
        break;
    case ColorPart::Combo:
        // Styles draw a drop-down list in button colors and an editable one in edit colors.
        background(QPalette::Base, ColorRole::ComboBackground);
        background(QPalette::Button, ColorRole::ComboBackground);
        text(QPalette::Text, ColorRole::ComboText, ColorRole::ComboBackground);
        text(QPalette::ButtonText, ColorRole::ComboText, ColorRole::ComboBackground);
        break;
    case ColorPart::List:
        background(QPalette::Base, ColorRole::ListBoxBackground);
        text(QPalette::Text, ColorRole::ListBoxText, ColorRole::ListBoxBackground);
        break;
    case ColorPart::Radio:
        surface(ColorRole::RadioBackground, ColorRole::RadioText);
        break;
    case ColorPart::Check:
        surface(ColorRole::CheckBackground, ColorRole::CheckText);
        break;
    }
    control->setPalette(palette);
}

void PaintControls(std::initializer_list<QWidget*> controls, const WindowColors& colors,
                   ColorPart part) {
    // Every control in the list is painted as the same part.
    for (QWidget* control : controls)
        PaintControl(control, colors, part);
}

} // namespace ui
