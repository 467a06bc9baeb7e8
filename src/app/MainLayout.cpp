#include "app/MainLayout.h"

#include "core/Settings.h"
#include "ui_TMain.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

namespace {

// Where the viewer area begins in each button bar mode (speed buttons, lettered buttons, none).
struct ViewerTops {
    int bevel, label, grid;
};
constexpr ViewerTops kViewerTops[] = {{34, 38, 70}, {86, 90, 122}, {4, 8, 40}};

constexpr int kLetteredRight = 395; // the right edge of the last lettered button frame
constexpr int kSpeedRight = 420;    // the right edge of the last speed button
constexpr int kGap = 8;             // between neighbouring controls
constexpr int kMargin = 10;         // between the controls and the viewer frame
constexpr int kGridRows = 3;        // rows the grid shows at the smallest window

int widthOf(const QWidget* w) {
    return w->sizeHint().width();
}

// A navigator button: small and close to the next, so that the navigator fits beside the title
// at 640 pixels.
QToolButton* addNavigatorButton(QWidget* navigator, const char* name, const QIcon& icon,
                                const char* hint) {
    auto* button = new QToolButton(navigator);
    button->setObjectName(QLatin1String(name));
    button->setIcon(icon);
    button->setToolTip(QLatin1String(hint));
    button->setAccessibleName(QLatin1String(hint));
    button->setAutoRaise(true);
    button->setIconSize(QSize(16, 16));
    button->setFixedSize(22, 22);
    navigator->layout()->addWidget(button);
    return button;
}

} // namespace

MainLayout::MainLayout(Ui::TMain& ui, const core::Settings& settings)
    : ui_(ui), settings_(settings) {
    // The title stands out above the grid; the two count lines fit the height of the title.
    QFont title = ui_.ViewerLabel->font();
    title.setPixelSize(19);
    title.setBold(true);
    ui_.ViewerLabel->setFont(title);
    for (QLabel* small : {ui_.CountLabel, ui_.Count2Label}) {
        QFont f = small->font();
        f.setPixelSize(11);
        small->setFont(f);
    }
}

void MainLayout::restoreWindow(QWidget& window) const {
    // A width or height the window cannot take (a damaged settings file) falls back to the
    // designed size, so the window can always be seen.
    const int width = settings_.MainWindowWidth >= 200 && settings_.MainWindowWidth <= 10000
                          ? settings_.MainWindowWidth
                          : 640;
    const int height = settings_.MainWindowHeight >= 150 && settings_.MainWindowHeight <= 10000
                           ? settings_.MainWindowHeight
                           : 480;
    window.move(settings_.MainWindowLeft, settings_.MainWindowTop);
    window.resize(width, height);
}

void MainLayout::buildNavigator(const NavigatorActions& actions) {
    QWidget* navigator = ui_.MyNavigator;
    auto* layout = new QHBoxLayout(navigator);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const QStyle* style = navigator->style();
    struct Step {
        const char* name;
        QStyle::StandardPixmap icon;
        const char* hint;
    };
    const Step steps[] = {{"NavFirst", QStyle::SP_MediaSkipBackward, "First record"},
                          {"NavPrior", QStyle::SP_MediaSeekBackward, "Prior record"},
                          {"NavNext", QStyle::SP_MediaSeekForward, "Next record"},
                          {"NavLast", QStyle::SP_MediaSkipForward, "Last record"}};
    QTableView* grid = ui_.ViewerGrid;
    for (size_t i = 0; i < std::size(steps); ++i) {
        QToolButton* button = addNavigatorButton(navigator, steps[i].name,
                                                 style->standardIcon(steps[i].icon), steps[i].hint);
        QObject::connect(button, &QToolButton::clicked, navigator, [grid, i] {
            const QAbstractItemModel* model = grid->model();
            if (!model || model->rowCount() == 0) return;
            const int last = model->rowCount() - 1;
            const int current = grid->currentIndex().row();
            const int row = i == 0   ? 0
                            : i == 1 ? std::max(0, current - 1)
                            : i == 2 ? std::min(last, current + 1)
                                     : last;
            const QModelIndex index = model->index(row, std::max(0, grid->currentIndex().column()));
            grid->setCurrentIndex(index);
            grid->scrollTo(index);
        });
    }
    // The editing buttons: insert and delete are the Add and Delete commands, edit opens the
    // edit window (or edits the cell in place), post and cancel end an edit in the grid, refresh
    // shows what other users changed.
    struct Action {
        const char* name;
        QIcon icon;
        const char* hint;
        std::function<void()> run;
    };
    const Action editing[] = {
        {"NavInsert", QIcon(QStringLiteral(":/icons/add-record.svg")), "Insert record", {}},
        {"NavDelete", QIcon(QStringLiteral(":/icons/delete-record.svg")), "Delete record", {}},
        {"NavEdit", QIcon(QStringLiteral(":/icons/edit-record.svg")), "Edit record", actions.edit},
        {"NavPost", style->standardIcon(QStyle::SP_DialogApplyButton), "Post edit", actions.post},
        {"NavCancel", style->standardIcon(QStyle::SP_DialogCancelButton), "Cancel edit",
         actions.cancel},
        {"NavRefresh", style->standardIcon(QStyle::SP_BrowserReload), "Refresh data",
         actions.refresh}};
    for (const Action& action : editing) {
        QToolButton* button = addNavigatorButton(navigator, action.name, action.icon, action.hint);
        if (action.run) QObject::connect(button, &QToolButton::clicked, navigator, action.run);
    }
    layout->addStretch();
}

QToolButton* MainLayout::navigatorButton(const char* name) const {
    return ui_.MyNavigator->findChild<QToolButton*>(QLatin1String(name));
}

void MainLayout::showNavigatorEditing(bool shown) {
    for (const char* name :
         {"NavInsert", "NavDelete", "NavEdit", "NavPost", "NavCancel", "NavRefresh"})
        navigatorButton(name)->setVisible(shown);
    for (const char* name : {"NavEdit", "NavPost", "NavCancel", "NavRefresh"})
        navigatorButton(name)->setEnabled(shown);
    place(); // the navigator's width follows its buttons
}

void MainLayout::showButtonBar() {
    const int mode = settings_.ButtonBar;
    ui_.SpeedPanel->setVisible(mode == 1);
    ui_.SpeedPanel->setEnabled(mode == 1);
    // Hidden buttons take no clicks and no mnemonics; their enabled state is their command's.
    const bool lettered = mode == 2;
    for (QPushButton* b :
         {ui_.AddButton, ui_.EditButton, ui_.CopyButton, ui_.DeleteButton, ui_.SearchButton,
          ui_.EndSearchButton, ui_.ReportButton, ui_.ViewerButton, ui_.HelpButton, ui_.ButtonExit})
        b->setVisible(lettered);
    for (QFrame* bevel : {ui_.Bevel1, ui_.Bevel2, ui_.Bevel3, ui_.Bevel4})
        bevel->setVisible(lettered);
    ui_.NavigatorLabel->setVisible(lettered);
    place();
}

// The header row of the viewer area: the search mark at the left, the count and (without
// lettered buttons, which have a place of their own for it) the navigator at the right, and the
// title centred in the window where there is room, else between its neighbours.
struct MainLayout::HeaderRow {
    int searchWidth, titleWidth, countWidth, navigatorWidth;
    bool navigatorInRow;
    int minimumWidth() const {
        return kMargin + searchWidth + kGap + titleWidth + kGap + countWidth +
               (navigatorInRow ? kGap + navigatorWidth : 0) + kMargin;
    }
};

MainLayout::HeaderRow MainLayout::headerRow() const {
    // The count keeps room for eight digits, so a growing table does not push it over the title.
    const int countWidth =
        std::max({widthOf(ui_.CountLabel), widthOf(ui_.Count2Label),
                  ui_.CountLabel->fontMetrics().horizontalAdvance(QStringLiteral("00000000"))});
    return {widthOf(ui_.SearchOnLabel), widthOf(ui_.ViewerLabel), countWidth,
            widthOf(ui_.MyNavigator), mode() != 2};
}

int MainLayout::mode() const {
    return settings_.ButtonBar >= 1 && settings_.ButtonBar <= 3 ? settings_.ButtonBar : 1;
}

QSize MainLayout::minimumClientSize() const {
    const int mode = this->mode();
    int width = headerRow().minimumWidth();
    if (mode == 1) width = std::max(width, kSpeedRight + kMargin);
    if (mode == 2)
        width = std::max(
            width, kLetteredRight + kGap +
                       std::max(widthOf(ui_.NavigatorLabel), widthOf(ui_.MyNavigator)) + kMargin);
    const QTableView* grid = ui_.ViewerGrid;
    const int gridHeight = grid->horizontalHeader()->sizeHint().height() +
                           kGridRows * grid->verticalHeader()->defaultSectionSize() +
                           2 * grid->frameWidth() +
                           grid->horizontalScrollBar()->sizeHint().height();
    return {width, kViewerTops[mode - 1].grid + gridHeight + 7};
}

void MainLayout::place() {
    ui_.ClientArea->setMinimumSize(minimumClientSize());
    const int cw = ui_.ClientArea->width();
    const int ch = ui_.ClientArea->height();
    const ViewerTops& top = kViewerTops[mode() - 1];
    ui_.SpeedPanel->setGeometry(0, 0, cw, 31);
    ui_.ViewerBevel->setGeometry(3, top.bevel, cw - 6, ch - top.bevel - 3);
    ui_.ViewerGrid->setGeometry(7, top.grid, cw - 14, ch - top.grid - 7);

    const HeaderRow row = headerRow();
    const int rowHeight = top.grid - top.label;
    auto placeLabel = [&](QLabel* label, int x, int y, int width) {
        label->setGeometry(x, y, width, label->sizeHint().height());
    };
    placeLabel(ui_.SearchOnLabel, kMargin,
               top.label + (rowHeight - ui_.SearchOnLabel->sizeHint().height()) / 2,
               row.searchWidth);
    int right = cw - kMargin;
    const QSize navigator = ui_.MyNavigator->sizeHint();
    if (row.navigatorInRow) {
        right -= navigator.width();
        ui_.MyNavigator->setGeometry(right, top.label + (rowHeight - navigator.height()) / 2,
                                     navigator.width(), navigator.height());
        right -= kGap;
    } else {
        // Beside the lettered buttons, under its caption.
        const int width = std::max(navigator.width(), widthOf(ui_.NavigatorLabel));
        const int left = kLetteredRight + kGap;
        placeLabel(ui_.NavigatorLabel, left, 20, width);
        ui_.MyNavigator->setGeometry(left + (width - navigator.width()) / 2, 47, navigator.width(),
                                     navigator.height());
    }
    right -= row.countWidth;
    const int countHeight = ui_.CountLabel->sizeHint().height();
    const int countTop = top.label + std::max(0, (rowHeight - 2 * countHeight) / 2);
    placeLabel(ui_.CountLabel, right, countTop, row.countWidth);
    placeLabel(ui_.Count2Label, right, countTop + countHeight, row.countWidth);
    right -= kGap;
    const int leftEnd = kMargin + row.searchWidth + kGap;
    const int title =
        std::max(leftEnd, std::min((cw - row.titleWidth) / 2, right - row.titleWidth));
    placeLabel(ui_.ViewerLabel, title, top.label, row.titleWidth);
}
