#pragma once
// One line of text: with transparency off it paints its background colour (or
// its background bitmap) and a one-pixel frame in the frame colour; then the text
// in the font colour, aligned left, centred or right, vertically centred. Setting
// a colour or the text marks it for redrawing. It takes no mouse input.
#include <cstdint>
#include <string>

#include "ccontrol.h"

class CTextLabel : public CControl {
public:
    explicit CTextLabel(const CRect& size, const char* text = nullptr, CBitmap* background = nullptr);

    void setText(const char* newText);
    const char* getText() const { return text.c_str(); }

    void setBackColor(const CColor& color);
    CColor getBackColor() const { return backColor; }
    void setFontColor(const CColor& color);
    CColor getFontColor() const { return fontColor; }
    void setFrameColor(const CColor& color);
    CColor getFrameColor() const { return frameColor; }
    void setHoriAlign(CHoriTxtAlign align);
    CHoriTxtAlign getHoriAlign() const { return horiAlign; }
    void setFont(CFontId newFont);
    CFontId getFont() const { return font; }

    void draw(CDrawContext* context) override;

    bool isTypeOf(const char* type) const override;

private:
    std::string text;
    CColor backColor = kWhiteCColor;
    CColor fontColor = kBlackCColor;
    CColor frameColor = kBlackCColor;
    CHoriTxtAlign horiAlign = kCenterText;
    CFontId font = kNormalFontVerySmall;
};
