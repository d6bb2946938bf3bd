// WebPlatform.cpp — the game's seam on the page: the calls into the page's script
// (web/quill.js, the `Quill` object) are all here.
#include "platform/web/WebPlatform.h"

#include <emscripten.h>

#include "platform/PixelView.h"

namespace quill {
namespace {

// The canvas is the window: 640 x 384 pixels, scaled up on the page by whole factors.
constexpr unsigned kCanvasWidth = 640, kCanvasHeight = 384;

// clang-format off
EM_JS(void, jsClear, (int r, int g, int b, int a), { Quill.clear(r, g, b, a); });
EM_JS(void, jsSprite, (int image, int left, int top, int width, int height, double x, double y,
                       double scaleX, double scaleY, int mirrored, double angle, int alpha), {
    Quill.drawSprite(image, left, top, width, height, x, y, scaleX, scaleY, mirrored, angle, alpha);
});
EM_JS(void, jsText, (const char* text, double x, double y, int size, double stretchY, int r, int g,
                     int b, int a), {
    Quill.drawText(UTF8ToString(text), x, y, size, stretchY, r, g, b, a);
});
EM_JS(void, jsRect, (double x, double y, double width, double height, int r, int g, int b, int a), {
    Quill.drawRect(x, y, width, height, r, g, b, a);
});
EM_JS(void, jsSetTitle, (const char* title), { Quill.setTitle(UTF8ToString(title)); });
EM_JS(void, jsUseFont, (const char* path), { Quill.useFont(UTF8ToString(path)); });
EM_JS(void, jsUseImage, (int id, const char* path), { Quill.useImage(id, UTF8ToString(path)); });
EM_JS(void, jsUseSound, (int id, const char* path), { Quill.useSound(id, UTF8ToString(path)); });
EM_JS(void, jsPlay, (int id), { Quill.sound(id).play(); });
EM_JS(void, jsPause, (int id), { Quill.sound(id).pause(); });
EM_JS(void, jsStop, (int id), { Quill.sound(id).stop(); });
EM_JS(void, jsSetLoop, (int id, int loop), { Quill.sound(id).setLoop(loop != 0); });
EM_JS(int, jsStatus, (int id), { return Quill.sound(id).status(); });
// clang-format on

int soundIndex(SoundId id) { return static_cast<int>(id); }

}  // namespace

void presentToCanvas(const std::vector<DrawCall>& frame, Color clearColor) {
    jsClear(clearColor.r, clearColor.g, clearColor.b, clearColor.a);
    for (const DrawCall& call : frame) {
        const PixelView p = pixelView(call.view, kCanvasWidth, kCanvasHeight);
        switch (call.kind) {
        case DrawCall::Kind::Sprite: {
            const Sprite& s = call.sprite;
            if (s.image == ImageId::None) break;
            const CellRect& c = s.cell;
            jsSprite(static_cast<int>(s.image), c.left, c.top, c.width, c.height, p.windowX(s.x),
                     p.windowY(s.y), p.scaleX, p.scaleY, s.mirrored ? 1 : 0, s.angle, s.color.a);
            break;
        }
        case DrawCall::Kind::Text: {
            const Text& t = call.text;
            if (t.string.empty()) break;
            const PixelText at = pixelText(t, call.view, kCanvasWidth, kCanvasHeight);
            if (at.size == 0) break;
            jsText(t.string.c_str(), at.x, at.y, static_cast<int>(at.size), at.stretchY, t.color.r,
                   t.color.g, t.color.b, t.color.a);
            break;
        }
        case DrawCall::Kind::Rect: {
            const Rect& r = call.rect;
            jsRect(p.windowX(r.x), p.windowY(r.y), r.width * p.scaleX, r.height * p.scaleY,
                   r.color.r, r.color.g, r.color.b, r.color.a);
            break;
        }
        }
    }
}

void webPlaySound(SoundId id) { jsPlay(soundIndex(id)); }
void webPauseSound(SoundId id) { jsPause(soundIndex(id)); }
void webStopSound(SoundId id) { jsStop(soundIndex(id)); }
void webSetSoundLoop(SoundId id, bool loop) { jsSetLoop(soundIndex(id), loop ? 1 : 0); }
SoundStatus webSoundStatus(SoundId id) {
    switch (jsStatus(soundIndex(id))) {
    case 2: return SoundStatus::Playing;
    case 1: return SoundStatus::Paused;
    default: return SoundStatus::Stopped;
    }
}

void WebPlatform::startClock() { clockStart_ = emscripten_get_now(); }

float WebPlatform::clockSeconds() const {
    return static_cast<float>((emscripten_get_now() - clockStart_) / 1000.0);
}

void WebPlatform::createWindow(const std::string& title) { jsSetTitle(title.c_str()); }

// The page has decoded every asset before the game starts (quill.js); these pick them.
void WebPlatform::loadFont(const std::string& path, unsigned) { jsUseFont(path.c_str()); }
void WebPlatform::loadImage(ImageId id, const std::string& path) {
    jsUseImage(static_cast<int>(id), path.c_str());
}
void WebPlatform::loadSound(SoundId id, const std::string& path) {
    jsUseSound(soundIndex(id), path.c_str());
}

void WebPlatform::clear(Color color) {
    drawing_.clear();
    clear_ = color;
}

DrawCall& WebPlatform::record(DrawCall::Kind kind) {
    DrawCall& call = drawing_.emplace_back();
    call.kind = kind;
    call.view = view_;
    return call;
}

void WebPlatform::display() {
    shown_.swap(drawing_);
    drawing_.clear();
    shownClear_ = clear_;
    fresh_ = true;
}

}  // namespace quill
