// The depth palette selection dialog.
#include "panels/DepthPaletteSelectionDialog.h"

#include "app/KestravionSession.h"
#include "panels/PaletteWidget.h"
#include "render/DepthPalette.h"

#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

DepthPaletteSelectionDialog::DepthPaletteSelectionDialog(QWidget* parent)
    : QDialog(parent)
{
    loadPalettes();
    buildWidgets();
}

DepthPaletteSelectionDialog::~DepthPaletteSelectionDialog() = default;

void DepthPaletteSelectionDialog::loadPalettes()
{
    m_palettes.push_back(createGreyScalePalette(32768));
    m_palettes.push_back(createInvertedGreyScalePalette(32768));
    for (const char* builtIn : {":/palettes/closepalette.xml", ":/palettes/palette.xml"}) {
        if (std::unique_ptr<DepthPalette> palette = loadXmlPalette(builtIn))
            m_palettes.push_back(std::move(palette));
    }
    const QDir directory(".");
    for (const QString& name : directory.entryList(QStringList{"*.xml"})) {
        // The loader logs why it rejects a file; a rejected file is not offered.
        if (std::unique_ptr<DepthPalette> palette = loadXmlPalette(QFile::encodeName(name).constData()))
            m_palettes.push_back(std::move(palette));
    }
}

void DepthPaletteSelectionDialog::buildWidgets()
{
    auto* okButton = new QPushButton("Ok");
    auto* cancelButton = new QPushButton("Cancel");
    connect(okButton, SIGNAL(clicked()), this, SLOT(on_okButtonClicked()));
    connect(cancelButton, SIGNAL(clicked()), this, SLOT(on_cancelButtonClicked()));

    auto* entries = new QWidget;
    auto* entryLayout = new QVBoxLayout(entries);
    // Compared under the palette lock, which the widgets are made after: the sample handler converts under
    // it.
    std::vector<bool> current;
    {
        KestravionSession* session = KestravionSession::instance();
        Kestravion::Utils::Threading::AutoLock lock(session->paletteMutex());
        for (const std::unique_ptr<DepthPalette>& palette : m_palettes)
            current.push_back(*palette == session->getPalette());
    }
    for (std::size_t index = 0; index < m_palettes.size(); ++index) {
        const DepthPalette* palette = m_palettes[index].get();
        // One parent for every button, so at most one is checked.
        auto* button = new QRadioButton(QString::fromStdString(palette->getName()), entries);
        button->setChecked(current[index]);
        m_radioButtons.push_back(button);
        entryLayout->addWidget(button);
        entryLayout->addWidget(new PaletteWidget(palette, entries));
    }
    auto* scrollArea = new QScrollArea;
    scrollArea->setWidget(entries);
    fitToEntries(*scrollArea, *entries);
    auto* leftLayout = new QVBoxLayout;
    leftLayout->addWidget(scrollArea);

    auto* rightLayout = new QVBoxLayout;
    rightLayout->addWidget(okButton);
    rightLayout->addWidget(cancelButton);
    rightLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(leftLayout);
    layout->addLayout(rightLayout);
}

void DepthPaletteSelectionDialog::fitToEntries(QScrollArea& area, const QWidget& entries)
{
    // The strips are never cut: the area is as tall as its entries up to two thirds of the screen (more
    // palettes scroll), and as wide as they are, with room for the scroll bar when there is one.
    const QSize wanted = entries.sizeHint();
    const int frame = 2 * area.frameWidth();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int tallest = screen ? screen->availableGeometry().height() * 2 / 3 : 600;
    const bool scrolls = wanted.height() + frame > tallest;
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setMinimumSize(wanted.width() + frame + (scrolls ? area.verticalScrollBar()->sizeHint().width() : 0),
                        std::min(wanted.height() + frame, tallest));
}

void DepthPaletteSelectionDialog::on_okButtonClicked()
{
    for (std::size_t index = 0; index < m_radioButtons.size(); ++index) {
        if (m_radioButtons[index]->isChecked())
            KestravionSession::instance()->setPalette(*m_palettes[index]);
    }
    close();
}

void DepthPaletteSelectionDialog::on_cancelButtonClicked()
{
    close();
}
