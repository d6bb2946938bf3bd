// PictureReplay.cpp — see PictureReplay.h.
#include "toolkit/PictureReplay.h"

#include <algorithm>

#include "toolkit/PixelView.h"

namespace quill {

void replayPanel(const DrawPanel& panel, unsigned width, Canvas& canvas) {
    if (panel.lines.empty()) return;
    const float scale = static_cast<float>(width) / kPictureWidth;
    const unsigned size = static_cast<unsigned>(static_cast<float>(panel.size) * scale);
    const float lineHeight = static_cast<float>(size) + panel.lineGap * scale;
    float widest = 0;
    for (const DrawPanel::Line& line : panel.lines) widest = std::max(widest, canvas.textWidth(line.text, size));
    const float x = panel.x * scale, y = panel.y * scale;
    const float bandWidth = panel.width > 0 ? panel.width * scale : widest + 2 * panel.padX * scale;
    canvas.rect(x, y, bandWidth,
                lineHeight * static_cast<float>(panel.lines.size()) + 2 * panel.padY * scale, panel.band);
    for (std::size_t i = 0; i < panel.lines.size(); ++i)
        canvas.text(panel.lines[i].text, x + panel.padX * scale,
                    y + panel.padY * scale + lineHeight * static_cast<float>(i), size, 1, panel.lines[i].color);
}

void replayPicture(const Picture& picture, unsigned width, unsigned height, Canvas& canvas) {
    canvas.clear(picture.clear);
    const PixelView p = pixelView(picture.view, width, height);
    for (const DrawItem& item : picture.items) {
        switch (item.kind) {
        case DrawItem::Kind::Sprite: {
            const DrawSprite& s = item.sprite;
            if (s.image == ImageId::None) break;
            canvas.sprite(s.image, s.cell, p.windowX(s.x), p.windowY(s.y), p.scaleX, p.scaleY, s.mirrored,
                          s.angle, s.color);
            break;
        }
        case DrawItem::Kind::Text: {
            const DrawText& t = item.text;
            if (t.text.empty()) break;
            const PixelText at = pixelText(t, picture.view, width, height);
            if (at.size == 0) break;
            canvas.text(t.text, at.x, at.y, at.size, at.stretchY, t.color);
            break;
        }
        case DrawItem::Kind::Rect: {
            const DrawRect& r = item.rect;
            canvas.rect(p.windowX(r.x), p.windowY(r.y), r.width * p.scaleX, r.height * p.scaleY, r.color);
            break;
        }
        }
    }
    for (const DrawPanel& panel : picture.panels) replayPanel(panel, width, canvas);
}

}  // namespace quill
