/*
 * Keeps the text and its look in fields that draw reads back. The setters only store and mark the
 * label dirty; painting waits for a later draw, which works from back to front and then clears the
 * mark.
 */
#include "ctextlabel.h"

#include <cstring>

#include "cbitmap.h"
#include "cdrawcontext.h"

CTextLabel::CTextLabel(const CRect& size, const char* text, CBitmap* background)
    : CControl(size, nullptr, 0, background), text(text ? text : "") {}

void CTextLabel::setText(const char* newText) {
    // Null becomes an empty string, as a std::string cannot be assigned from a null pointer.
    text = newText ? newText : "";
    setDirty();
}

void CTextLabel::setBackColor(const CColor& color) {
    backColor = color;
    setDirty();
}

void CTextLabel::setFontColor(const CColor& color) {
    fontColor = color;
    setDirty();
}

void CTextLabel::setFrameColor(const CColor& color) {
    frameColor = color;
    setDirty();
}

void CTextLabel::setHoriAlign(CHoriTxtAlign align) {
    horiAlign = align;
    setDirty();
}

void CTextLabel::setFont(CFontId newFont) {
    font = newFont;
    setDirty();
}

void CTextLabel::draw(CDrawContext* context) {
    if (!transparent) {
        if (background)
            background->draw(context, size);
        else
            context->fillRect(size, backColor);
        // Comes after the fill, which covers the whole rectangle and would hide the border.
        context->frameRect(size, frameColor);
    }
    if (!text.empty()) context->drawString(text.c_str(), size, horiAlign, font, fontColor);
    setDirty(false);
}

bool CTextLabel::isTypeOf(const char* type) const {
    return (type && std::strcmp(type, "CTextLabel") == 0) || CControl::isTypeOf(type);
}
