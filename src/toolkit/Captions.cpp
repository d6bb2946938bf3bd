// Captions.cpp — see Captions.h.
#include "toolkit/Captions.h"

#include <cctype>

#include "game/Game.h"

namespace quill {
namespace {

std::string_view trimmed(std::string_view s) {
    const std::size_t first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

bool endsSentence(char c) { return c == '.' || c == ',' || c == '!' || c == '?' || c == ':' || c == ';'; }
bool startsItem(char c) { return std::isupper(static_cast<unsigned char>(c)) != 0 || c == '\'' || c == '"'; }

// The line of the shown text: the screens' own texts, the pause notice, or the caption.
Line shownLine(const GameState& g) {
    if (g.screen != Screen::Play) return screenTextOf(g.screen).line;
    if (g.paused && g.gameFinished) return Line::None;  // a black frame
    if (g.paused) return g.screenText.line;
    return g.caption.line;
}

}  // namespace

std::string_view speakerOf(Line line) {
    switch (line) {
    case Line::Vodiv: return "Vodiv";
    case Line::Lady: return "the old lady";
    case Line::Insurer: return "the insurance seller";
    case Line::ShowOff: return "the show-off";
    case Line::Aunt: return "Vodiv's aunt";
    case Line::DeliveryClerk: return "the delivery clerk";
    case Line::Cat: return "the cat";
    default: return "";
    }
}

std::string plainText(std::string_view shown) {
    std::string text;
    bool paragraphOpen = false, blankSince = false;
    for (std::size_t at = 0; at <= shown.size();) {
        const std::size_t end = std::min(shown.find('\n', at), shown.size());
        const std::string_view row = trimmed(shown.substr(at, end - at));
        at = end + 1;
        if (row.empty()) {
            blankSince = paragraphOpen;
            continue;
        }
        if (paragraphOpen && blankSince) text += '\n';
        else if (paragraphOpen) text += endsSentence(text.back()) || !startsItem(row.front()) ? " " : ", ";
        text += row;
        paragraphOpen = true;
        blankSince = false;
    }
    return text;
}

std::optional<Caption> captionOf(const GameState& state) {
    const Line line = shownLine(state);
    if (line == Line::None || lineText(line).empty()) return std::nullopt;
    return Caption{line, speakerOf(line), plainText(lineText(line))};
}

std::vector<std::string> wrapWords(std::string_view text, float width, unsigned size, const Canvas& measure) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t at = 0; at < text.size();) {
        at = text.find_first_not_of(' ', at);
        if (at == std::string_view::npos) break;
        const std::size_t end = std::min(text.find(' ', at), text.size());
        const std::string_view word = text.substr(at, end - at);
        at = end;
        const std::string longer = line.empty() ? std::string(word) : line + " " + std::string(word);
        if (!line.empty() && measure.textWidth(longer, size) > width) {
            lines.push_back(line);
            line = std::string(word);
        } else {
            line = longer;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

DrawPanel captionPanel(const Caption& caption, bool over, const Canvas& measure) {
    DrawPanel panel;
    panel.size = kLargeCaptionSize;
    panel.lineGap = kCaptionLineGap;
    panel.padX = kCaptionPadX;
    panel.padY = kCaptionPadY;
    panel.band = over ? kCaptionBand : Color{0, 0, 0, 255};
    panel.x = 0;
    panel.width = kPictureWidth;
    const float width = kPictureWidth - 2 * kCaptionPadX;
    std::vector<std::string> rows;
    if (!caption.speaker.empty()) {
        std::string who(caption.speaker);
        who[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(who[0])));
        panel.lines.push_back({who + ":", kCaptionSpeaker});
    }
    // Below the picture, where the lines are few, the paragraphs run on.
    std::string words = caption.text;
    for (std::size_t at = 0; at < words.size(); ++at)
        if (words[at] == '\n') words[at] = ' ';
    for (std::size_t at = 0; at <= caption.text.size();) {
        const std::size_t end = std::min(caption.text.find('\n', at), caption.text.size());
        const std::string_view paragraph = over ? std::string_view(caption.text).substr(at, end - at) : words;
        for (std::string& row : wrapWords(paragraph, width, kLargeCaptionSize, measure))
            panel.lines.push_back({std::move(row), kCaptionText});
        if (!over) break;
        at = end + 1;
    }
    if (!over && panel.lines.size() > kBelowCaptionLines) {
        panel.lines.resize(kBelowCaptionLines);
        panel.lines.back().text += " ...";
    }
    const float lineHeight = kLargeCaptionSize + kCaptionLineGap;
    const float height = lineHeight * static_cast<float>(panel.lines.size()) + 2 * kCaptionPadY;
    panel.y = over ? kPictureHeight - height : 0;
    return panel;
}

}  // namespace quill
