#include "settings/about/AboutBox.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QSysInfo>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "application/BaseGraphicsApplication.h"
#include "application/ProductVersion.h"
#include "application/display/PlaceOverParent.h"
#include "settings/about/AboutBoxLabel.h"

// The box's built-in credits and the product's logos live in resource files that a static
// library would drop unless something names them, so the box registers them on first use.
static void RegisterAboutBoxResources()
{
    static bool registered = false;
    if (!registered) {
        Q_INIT_RESOURCE(AboutBox);
        Q_INIT_RESOURCE(product);
        registered = true;
    }
}

namespace {

// The installed credits, so that an installation can list what it ships; the text built
// into the program otherwise. Either is an HTML fragment; nothing when neither opens.
QString ReadCredits()
{
    QStringList candidates;
    // Without the shared data folder's search path the name would be read as a relative path.
    if (!QDir::searchPaths(QStringLiteral("AppData")).isEmpty())
        candidates << QStringLiteral("AppData:AboutBox/Credits.txt");
    candidates << QStringLiteral(":/credits.txt");
    for (const QString& path : candidates) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly | QIODevice::Text))
            return QString::fromUtf8(file.readAll());
    }
    return QString();
}

QString VersionLine()
{
#ifdef NDEBUG
    const QString build = AboutBox::tr(" Release");
#else
    const QString build = AboutBox::tr(" Debug");
#endif
    return AboutBox::tr("Product Version: <b>") + ReadProductVersion() + QLatin1Char(' ')
           + QSysInfo::buildCpuArchitecture() + build + QStringLiteral("</b>");
}

// Room the window manager takes above the box for its title bar, and around it for its frame.
constexpr int WindowFrameAllowance = 48;

// The height the box may take on the screen it opens on (that of parent, else the primary
// one): a small laptop screen must show it whole, title bar and all.
int AvailableHeight(const QWidget* parent)
{
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().height() - WindowFrameAllowance : QWIDGETSIZE_MAX;
}

AboutBoxLabel* PictureLabel(const QString& resource)
{
    auto* label = new AboutBoxLabel;
    label->setPixmap(QPixmap(resource));
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return label;
}

} // namespace

QString ReadProductVersion()
{
    const QString version = QString::fromLatin1(ProductVersionText);
    return version.isEmpty() ? QStringLiteral("?.?.?") : version;
}

AboutBox::AboutBox(QWidget* parent)
    : QDialog(parent, Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint)
{
    RegisterAboutBoxResources();
    // A title bar of its own, so that the box can be moved and closed like any window.
    setWindowTitle(tr("About %1").arg(BaseGraphicsApplication::ProductName()));
    setStyleSheet(QStringLiteral("QLabel { padding: 0 0 0 0; }"));
    setObjectName(QStringLiteral("AboutBox"));

    productLogo = PictureLabel(QStringLiteral(":/product_logo.png"));
    auto* version = new AboutBoxLabel(VersionLine());
    auto* toolkit = new AboutBoxLabel(tr("Qt Version: <b>%1</b>").arg(QString::fromLatin1(qVersion())));
    auto* credits = new AboutBoxLabel(ReadCredits());
    credits->setObjectName(QStringLiteral("credits"));
    credits->setAlignment(Qt::AlignHCenter);
    companyLogo = PictureLabel(QStringLiteral(":/company_logo.png"));
    auto* copyright = new AboutBoxLabel(BaseGraphicsApplication::CopyrightText());
    copyright->setWordWrap(true);
    copyright->setMargin(20);

    // The credits scroll when the whole box would be taller than the screen.
    auto* creditsArea = new QScrollArea;
    creditsArea->setObjectName(QStringLiteral("creditsArea"));
    creditsArea->setFrameShape(QFrame::NoFrame);
    creditsArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    creditsArea->setWidget(credits);
    creditsArea->setWidgetResizable(true);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(2);
    layout->addWidget(productLogo, 0, Qt::AlignHCenter);
    layout->addSpacing(20);
    layout->addWidget(version);
    layout->addWidget(toolkit);
    layout->addWidget(creditsArea);
    auto* footer = new QHBoxLayout;
    footer->setSpacing(2);
    footer->addWidget(companyLogo);
    footer->addWidget(copyright, 0, Qt::AlignBottom);
    layout->addLayout(footer);

    for (AboutBoxLabel* label : findChildren<AboutBoxLabel*>())
        connect(label, &AboutBoxLabel::clicked, this, &AboutBox::accept);

    const QSize creditsSize = credits->sizeHint();
    const int scrollBar = creditsArea->verticalScrollBar()->sizeHint().width();
    creditsArea->setFixedWidth(creditsSize.width() + scrollBar);
    creditsArea->setFixedHeight(creditsSize.height());
    const int tooTall = layout->sizeHint().height() - AvailableHeight(parent);
    if (tooTall > 0)
        creditsArea->setFixedHeight(std::max(creditsSize.height() - tooTall, 0));

    layout->setSizeConstraint(QLayout::SetFixedSize);
    setSizeGripEnabled(false);
}

void AboutBox::showEvent(QShowEvent* event)
{
    PlaceOverParent(*this);
    QDialog::showEvent(event);
}

void AboutBox::mousePressEvent(QMouseEvent* event)
{
    leftClick.Press(event);
}

void AboutBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (leftClick.Release(event))
        accept();
}
