// The dialog that chooses the depth palette of every depth view: the grey scales, the built-in palettes
// and the palette files of the working directory, each with its preview strip.
#pragma once

#include <QDialog>

#include <memory>
#include <vector>

class DepthPalette;
class QRadioButton;
class QScrollArea;

// Built complete by its constructor (every file of "." is loaded again each time); OK copies the checked
// palette into the context holder's current one under the palette lock. Main thread only.
class DepthPaletteSelectionDialog : public QDialog
{
    Q_OBJECT

public:
    explicit DepthPaletteSelectionDialog(QWidget* parent = nullptr);
    ~DepthPaletteSelectionDialog() override;

    const std::vector<std::unique_ptr<DepthPalette>>& palettes() const { return m_palettes; }
    const std::vector<QRadioButton*>& radioButtons() const { return m_radioButtons; }

private slots:
    void on_okButtonClicked();
    void on_cancelButtonClicked();

private:
    void loadPalettes();
    void buildWidgets();
    static void fitToEntries(QScrollArea& area, const QWidget& entries);

    std::vector<std::unique_ptr<DepthPalette>> m_palettes;
    std::vector<QRadioButton*> m_radioButtons;
};
