// PictureReplay.cpp — see PictureReplay.h.
#include "toolkit/PictureReplay.h"

#include "toolkit/PixelView.h"

namespace quill {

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
}

}  // namespace quill
