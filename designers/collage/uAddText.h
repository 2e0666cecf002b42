#pragma once
// The text dialog of the collage mat maker: a memo whose look follows the
// font box, the size box, bold, italic, the text colour and the background
// colour. On Apply (1) the caller reads the memo: its text, font name, size
// (in pixels), style and colour, and its background colour.

#include "designers/collage/Collage.h"
#include "common/program/uBuild.h"

#include <QDialog>

#include <memory>

class QDoubleSpinBox;
class QFontComboBox;
class QLabel;
class QPlainTextEdit;
class QToolBar;
class QToolButton;

class TColorPalette;

class TAddTextFrm : public QDialog {
    Q_OBJECT
public:
    // The square may be nullptr; the dialog only reads it.
    TAddTextFrm(QWidget *owner, const collage::TSquare *square, const QString &programFolder,
                TBuild build = TBuild::Simulator);
    static std::unique_ptr<TAddTextFrm> CreateWithSquare(QWidget *owner, const collage::TSquare *square,
                                                         const QString &programFolder,
                                                         TBuild build = TBuild::Simulator);
    ~TAddTextFrm() override;

    static constexpr int MinFontSize = 6, MaxFontSize = 100, StartFontSize = 48;

    QToolBar *ToolBar = nullptr;
    QFontComboBox *FontCB = nullptr;
    QDoubleSpinBox *FontSizeSE = nullptr;
    QToolButton *BoldBtn = nullptr, *ItalicBtn = nullptr;
    QToolButton *FontColorBtn = nullptr;
    TColorPalette *FontColor = nullptr;
    QPlainTextEdit *Memo = nullptr;
    QLabel *Label1 = nullptr;
    QToolButton *BgndBtn = nullptr;
    TColorPalette *BgndColor = nullptr;
    QToolButton *btnOK = nullptr, *btnCancel = nullptr;

    // The memo's look. The font's pixel size is the text's size.
    QFont MemoFont() const;
    collage::TFontStyles MemoFontStyle() const;
    uint32_t MemoFontColor() const { return m_textColor; } // Windows colour
    uint32_t MemoColor() const { return m_backColor; }     // Windows colour

    // Event handlers.
    void FontCBChange();
    void FontSizeSEChange();
    void BoldBtnClick();
    void ItalicBtnClick();
    void FontColorChange(uint32_t color);
    void BgndColorChange(uint32_t color);
    void MemoChange();
    void btnOKClick(bool ok);

    void reject() override { done(2); }

private:
    void SetMemoFont(const QFont &font);
    void SetMemoColours();
    uint32_t m_textColor = 0;
    uint32_t m_backColor = 0xFFFFFF;
};
