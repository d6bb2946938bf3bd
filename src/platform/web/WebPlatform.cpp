// WebPlatform.cpp — the calls into the page's script (the `Quill` object of src/app/web's
// page/main.js and editor/main.js).
#include "platform/web/WebPlatform.h"

#include <emscripten.h>

namespace quill {
namespace {

// clang-format off
EM_JS(void, jsClear, (int r, int g, int b, int a), { Quill.clear(r, g, b, a); });
EM_JS(void, jsSprite, (int image, int left, int top, int width, int height, double x, double y,
                       double scaleX, double scaleY, int mirrored, double angle, int alpha), {
    Quill.drawSprite(image, left, top, width, height, x, y, scaleX, scaleY, mirrored, angle, alpha);
});
EM_JS(void, jsText, (const char* text, int length, double x, double y, int size, double stretchY, int r,
                     int g, int b, int a), {
    Quill.drawText(UTF8ToString(text, length), x, y, size, stretchY, r, g, b, a);
});
EM_JS(void, jsRect, (double x, double y, double width, double height, int r, int g, int b, int a), {
    Quill.drawRect(x, y, width, height, r, g, b, a);
});
EM_JS(double, jsTextWidth, (const char* text, int length, int size), {
    return Quill.textWidth(UTF8ToString(text, length), size);
});
EM_JS(void, jsSetTitle, (const char* title, int length), { Quill.setTitle(UTF8ToString(title, length)); });
EM_JS(void, jsUseFont, (const char* path), { Quill.useFont(UTF8ToString(path)); });
EM_JS(void, jsUseImage, (int id, const char* path), { Quill.useImage(id, UTF8ToString(path)); });
EM_JS(void, jsUseSound, (int id, const char* path), { Quill.useSound(id, UTF8ToString(path)); });
EM_JS(void, jsPlay, (int id), { Quill.sound(id).play(); });
EM_JS(void, jsPause, (int id), { Quill.sound(id).pause(); });
EM_JS(void, jsStop, (int id), { Quill.sound(id).stop(); });
EM_JS(void, jsSetLoop, (int id), { Quill.sound(id).setLoop(true); });
EM_JS(int, jsStatus, (int id), { return Quill.sound(id).status(); });
EM_JS(void, jsToggleMute, (), { Quill.toggleMute(); });
EM_JS(void, jsToggleFullscreen, (), { Quill.toggleFullscreen(); });
// clang-format on

int soundIndex(SoundId id) { return static_cast<int>(id); }

}  // namespace

void WebCanvas::clear(Color c) { jsClear(c.r, c.g, c.b, c.a); }

void WebCanvas::sprite(ImageId image, const CellRect& c, float x, float y, float scaleX, float scaleY,
                       bool mirrored, float angle, Color color) {
    jsSprite(static_cast<int>(image), c.left, c.top, c.width, c.height, x, y, scaleX, scaleY, mirrored ? 1 : 0,
             angle, color.a);
}

void WebCanvas::text(std::string_view text, float x, float y, unsigned size, float stretchY, Color c) {
    jsText(text.data(), static_cast<int>(text.size()), x, y, static_cast<int>(size), stretchY, c.r, c.g, c.b,
           c.a);
}

void WebCanvas::rect(float x, float y, float width, float height, Color c) {
    jsRect(x, y, width, height, c.r, c.g, c.b, c.a);
}

float WebCanvas::textWidth(std::string_view text, unsigned size) const {
    return static_cast<float>(jsTextWidth(text.data(), static_cast<int>(text.size()), static_cast<int>(size)));
}

void webSetTitle(std::string_view title) { jsSetTitle(title.data(), static_cast<int>(title.size())); }
void webUseFont(const std::string& path) { jsUseFont(path.c_str()); }
void webUseImage(ImageId id, const std::string& path) { jsUseImage(static_cast<int>(id), path.c_str()); }
void webUseSound(SoundId id, const std::string& path) { jsUseSound(soundIndex(id), path.c_str()); }

void webPlay(const FrameOutput& output) {
    for (const SoundCommand& c : output) {
        const int id = soundIndex(c.sound);
        switch (c.action) {
        case SoundAction::Play: jsPlay(id); break;
        case SoundAction::Pause: jsPause(id); break;
        case SoundAction::Stop: jsStop(id); break;
        case SoundAction::LoopOn: jsSetLoop(id); break;
        }
    }
}

SoundStatus webMusicStatus() {
    const int status = jsStatus(soundIndex(SoundId::Music));
    return status == static_cast<int>(SoundStatus::Playing)  ? SoundStatus::Playing
           : status == static_cast<int>(SoundStatus::Paused) ? SoundStatus::Paused
                                                              : SoundStatus::Stopped;
}

void webToggleMute() { jsToggleMute(); }
void webToggleFullscreen() { jsToggleFullscreen(); }

double webNow() { return emscripten_get_now(); }

}  // namespace quill
