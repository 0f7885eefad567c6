#include "platform/forms/text_wrap.h"

#include "platform/forms/canvas.h"

#include <algorithm>
#include <cstddef>

namespace forms {
namespace {

const std::string kEllipsis = "\xE2\x80\xA6"; // "…"

// Breaks the lines of one paragraph (a line of the text as given) into `out`.
class LineBreaker {
  public:
    LineBreaker(const Font& font, int max_width, std::vector<std::string>& out)
        : font_(font), max_width_(std::max(0, max_width)), out_(out) {}

    bool fits(const std::string& s) const { return Canvas::measure(s, font_).width <= max_width_; }

    void paragraph(const std::string& text) {
        if (fits(text)) {
            out_.push_back(text);
            return;
        }
        std::size_t from = 0;
        for (bool first = true;; first = false) {
            std::size_t blank = text.find(' ', from);
            word(text.substr(from, blank - from), !first);
            if (blank == std::string::npos) break;
            from = blank + 1;
        }
        end_line();
    }

  private:
    // Puts the word on the line, after a blank unless it begins the paragraph; on the next
    // line where it does not fit there.
    void word(const std::string& w, bool blank_before) {
        if (append(w, blank_before)) return;
        if (fits(w)) {
            end_line();
            // Blanks where the line breaks are not carried over to the next line.
            if (!w.empty()) start_line(w);
            return;
        }
        // Wider than a line: its pieces follow the line's text as far as they fit.
        std::size_t from = 0;
        for (bool first = true; from < w.size(); first = false) {
            std::size_t slash = w.find('/', from);
            std::size_t end = slash == std::string::npos ? w.size() : slash + 1;
            std::string piece = w.substr(from, end - from);
            from = end;
            if (append(piece, first && blank_before)) continue;
            end_line();
            start_line(fits(piece) ? piece : shortened(piece));
        }
    }

    // Adds `s` to the line begun, when the line then still fits.
    bool append(const std::string& s, bool blank_before) {
        std::string longer = open_ ? line_ + (blank_before ? " " : "") + s : s;
        if (!fits(longer)) return false;
        start_line(longer);
        return true;
    }

    void start_line(const std::string& s) {
        line_ = s;
        open_ = true;
    }

    void end_line() {
        if (open_) out_.push_back(line_);
        line_.clear();
        open_ = false;
    }

    // As many characters from each end of `piece` as fit with "…" between them.
    std::string shortened(const std::string& piece) const {
        std::vector<std::size_t> starts; // where each character begins
        for (std::size_t i = 0; i < piece.size(); ++i)
            if ((static_cast<unsigned char>(piece[i]) & 0xC0) != 0x80) starts.push_back(i);
        const std::size_t count = starts.size();
        auto keeping = [&](std::size_t kept) {
            const std::size_t head = (kept + 1) / 2, tail = kept / 2;
            return piece.substr(0, starts[head]) + kEllipsis +
                   (tail ? piece.substr(starts[count - tail]) : std::string());
        };
        // Fewer characters never make it wider: the most that fit are found by halving.
        std::size_t low = 0, high = count - 1;
        while (low < high) {
            std::size_t middle = (low + high + 1) / 2;
            if (fits(keeping(middle)))
                low = middle;
            else
                high = middle - 1;
        }
        return keeping(low);
    }

    const Font& font_;
    int max_width_;
    std::vector<std::string>& out_;
    std::string line_;
    bool open_ = false; // whether a line has begun, perhaps empty
};

} // namespace

std::vector<std::string> wrap_text(const std::string& text, const Font& font, int max_width) {
    std::vector<std::string> lines;
    LineBreaker breaker(font, max_width, lines);
    std::size_t from = 0;
    for (;;) {
        std::size_t feed = text.find('\n', from);
        std::string paragraph = text.substr(from, feed - from);
        if (feed != std::string::npos && !paragraph.empty() && paragraph.back() == '\r')
            paragraph.pop_back();
        breaker.paragraph(paragraph);
        if (feed == std::string::npos) break;
        from = feed + 1;
    }
    return lines;
}

std::vector<std::string> keep_lines(std::vector<std::string> lines, int max_lines) {
    const std::size_t most = static_cast<std::size_t>(std::max(1, max_lines));
    if (lines.size() <= most) return lines;
    const std::size_t tail = (most - 1) / 2, head = most - 1 - tail;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(head),
                lines.end() - static_cast<std::ptrdiff_t>(tail));
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(head), kEllipsis);
    return lines;
}

} // namespace forms
