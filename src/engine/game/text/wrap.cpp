/*
 * Breaks a text into rows no wider than a given width. Wrapper scans the text into units, pieces
 * that are not split further, and each hard break flushes the units gathered so far into rows;
 * finish flushes the rest. The Latin path has words as units and fills rows greedily, while the
 * Japanese path has mostly single characters and searches backwards for a good place to break.
 * Rows keep their offsets into the source text, which seal_rows needs afterwards to see what stood
 * between two rows.
 */
#include "game/text/wrap.h"

#include <algorithm>

#include "game/text/charset.h"
#include "game/text/host_codes.h"
#include "game/text/seals.h"
#include "game/text/text_measure.h"

namespace tamrok::game {
namespace {

constexpr std::u32string_view kJapaneseSentence = U"。、！？";
constexpr std::u32string_view kParticles = U"はをにでがのともへや";
constexpr std::u32string_view kOpeners = U"（「『【〔［｛(";
constexpr std::u32string_view kNoLineStart =
    U"。、！？ーゃゅょっぁぃぅぇぉャュョッァィゥェォゎヮヵヶ）」』】〕］｝!?,.";
constexpr std::u32string_view kLatinSentenceEnd = U".!?";
constexpr std::u32string_view kAttachPrevious = U".,!?…)”’:。 、！？）」』";
constexpr std::u32string_view kAttachNext = U"(“‘「『";
constexpr char32_t kEmDash = U'\u2014';
constexpr char32_t kGameBlank = 0xE0D9;  // the game's blank byte 0xD9
// The pair encloses a run that the Japanese scan keeps as one unit; the marks themselves do not
// reach the row's text.
constexpr char32_t kNoBreakOpen = 0xF0000;
constexpr char32_t kNoBreakClose = 0xF0001;

bool in(std::u32string_view list, char32_t c) {
  return list.find(c) != std::u32string_view::npos;
}

bool japanese_blank(char32_t c) {
  return c == U'\t' || c == U' ' || c == U'\u3000' || c == kGameBlank;
}

int measure(std::u32string_view text) {
  return text_width(text);
}

// `first` and `end` (exclusive) are offsets into the source text. They can span more than `text`
// holds, as with no-break marks, so the length of `text` says nothing about them.
struct Unit {
  std::u32string text;
  std::size_t first = 0;
  std::size_t end = 0;
  bool flag = false;  // Latin: a space comes before it; Japanese: a break is preferred after it
};

// The token at `at`: up to the first "}" when a "{" starts it and a "}" follows.
std::u32string_view token_at(std::u32string_view text, std::size_t at) {
  if (text[at] != U'{') return {};
  const std::size_t close = text.find(U'}', at + 1);
  if (close == std::u32string_view::npos) return {};
  return text.substr(at, close - at + 1);
}

bool line_break_token(std::u32string_view token) {
  return token == U"{n}" || token == U"{lf}";
}
bool box_break_token(std::u32string_view token) {
  return token == U"{box}" || token == U"{clear}";
}
bool dropped_token(std::u32string_view token) {
  return token == U"{wait}" || token.starts_with(U"{pause:");
}

// The length of a line feed, carriage return or the pair at `at`, or 0.
std::size_t newline_at(std::u32string_view text, std::size_t at) {
  if (text[at] == U'\r') return at + 1 < text.size() && text[at + 1] == U'\n' ? 2 : 1;
  return text[at] == U'\n' ? 1 : 0;
}

// Holds only a view of the text, which must outlive it. One instance does one scan: the rows pile
// up in `result` and units_ holds just the units since the last hard break.
class Wrapper {
 public:
  Wrapper(std::u32string_view text, int width) : text_(text), width_(width) {}

  WrapResult result;

  void flush(std::size_t at, bool japanese) {
    if (units_.empty()) {
      // Two hard breaks in a row leave an empty row between them.
      result.rows.push_back({U"", at, at});
    } else if (japanese) {
      flush_japanese();
    } else {
      flush_latin();
    }
    units_.clear();
  }

  void latin(bool sentence);
  void japanese();
  void finish(bool japanese, bool last_hard) {
    // A text that ends in a hard break gets an empty last row, "A{n}" giving "A" and "", and an
    // empty text still gives one row.
    if (!units_.empty() || result.rows.empty() || last_hard) flush(text_.size(), japanese);
  }

 private:
  bool last_ends_sentence() const {
    return !units_.empty() && !units_.back().text.empty() &&
           in(kLatinSentenceEnd, units_.back().text.back());
  }
  // Must come before append, which writes to the last unit. The pending word break is used up
  // here, so several spaces in a row count as one.
  void begin_chunk(std::size_t at, bool& new_word) {
    if (units_.empty() || new_word) {
      units_.push_back({U"", at, at, new_word});
      new_word = false;
    }
  }
  void append(std::u32string_view chunk, std::size_t end) {
    units_.back().text += chunk;
    units_.back().end = end;
  }

  std::u32string latin_row(std::size_t s, std::size_t e) const {
    std::u32string row;
    for (std::size_t k = s; k < e; ++k) {
      // The space before the row's first unit is left out, since the row break takes its place.
      if (k > s && units_[k].flag) row += U' ';
      row += units_[k].text;
    }
    return row;
  }
  bool fits(std::u32string_view row) const { return measure(row) <= width_; }

  void flush_latin();
  void flush_japanese();
  std::u32string japanese_row(std::size_t s, std::size_t e) const;
  bool break_allowed(std::size_t k) const;

  std::u32string_view text_;
  int width_;
  std::vector<Unit> units_;
};

void Wrapper::latin(bool sentence) {
  bool new_word = false;
  bool last_hard = false;
  for (std::size_t i = 0; i < text_.size();) {
    const char32_t c = text_[i];
    bool hard = false;
    // An item run stays in one chunk up to its end mark, or to the end of the text without one, so
    // spaces inside it are no places to break.
    if (c >= kKeyItemMark && c < kKeyItemMark + 0x100) {
      std::size_t end = text_.find(kItemRunEnd, i);
      end = end == std::u32string_view::npos ? text_.size() : end + 1;
      begin_chunk(i, new_word);
      append(text_.substr(i, end - i), end);
      i = end;
    } else if (const std::u32string_view token = token_at(text_, i); !token.empty()) {
      // In sentence mode a line break counts only after a sentence end: "One.{n}Two" gives two
      // rows, "one{n}two" gives "one two". Box breaks are hard in either mode.
      if (line_break_token(token) && sentence && !last_ends_sentence()) {
        new_word = true;
        result.tokens_folded = true;
      } else if (line_break_token(token) || box_break_token(token)) {
        flush(i, false);
        hard = true;
      } else if (!dropped_token(token)) {
        // A kept token joins the word it touches, so "HP{hp}" is one unit, and a space inside a
        // token does not split it.
        for (std::size_t k = 0; k < token.size(); ++k) {
          begin_chunk(i + k, new_word);
          append(token.substr(k, 1), i + k + 1);
        }
      }
      i += token.size();
    } else if (const std::size_t newline = newline_at(text_, i); newline > 0) {
      // A raw line feed is softer than a token: outside sentence mode it just separates words.
      if (sentence && last_ends_sentence()) {
        flush(i, false);
        hard = true;
      } else {
        new_word = true;
        result.line_breaks_folded = true;
      }
      i += newline;
    } else if (c == U'\t' || c == U' ') {
      new_word = true;
      ++i;
    } else {
      // A joiner is drawn as a space but opens no new unit, so "10~G" becomes "10 G" and stays on
      // one row.
      const bool joiner = c == U'~' || c == U'\u00A0';
      if (!units_.empty() && !new_word && !joiner && !units_.back().text.empty() &&
          units_.back().text.back() == kEmDash) {
        // The text may break after an em dash. The flag is false, so no space appears when both
        // sides share a row.
        units_.push_back({U"", i, i, false});
      }
      begin_chunk(i, new_word);
      append(joiner ? std::u32string_view(U" ") : text_.substr(i, 1), i + 1);
      ++i;
    }
    last_hard = hard;
  }
  finish(false, last_hard);
}

void Wrapper::flush_latin() {
  // Punctuation sticks to its word, openers to the next word, and an opening double quote to
  // the word after it.
  for (std::size_t i = 1; i < units_.size();) {
    // After a merge `i` stays put, so the grown unit is tested against its next neighbour too.
    const Unit& previous = units_[i - 1];
    const Unit& unit = units_[i];
    bool merge = !unit.text.empty() && in(kAttachPrevious, unit.text.front());
    if (!merge && !previous.text.empty()) {
      merge = in(kAttachNext, previous.text.back());
      if (!merge && previous.text.back() == U'"') {
        // An odd number of double quotes up to here means that the last one opens a quotation.
        // They are counted in the source text from the first unit since the last hard break.
        const auto span = text_.substr(units_[0].first, previous.end - units_[0].first);
        merge = std::count(span.begin(), span.end(), U'"') % 2 == 1;
      }
    }
    if (!merge) {
      ++i;
      continue;
    }
    Unit& into = units_[i - 1];
    if (unit.flag) into.text += U' ';
    into.text += unit.text;
    into.end = unit.end;
    units_.erase(units_.begin() + static_cast<std::ptrdiff_t>(i));
  }
  struct Span {
    std::size_t s, e;
  };
  std::vector<Span> rows;
  for (std::size_t s = 0; s < units_.size();) {
    // A row takes at least one unit even when that is too wide; otherwise the loop would not
    // advance.
    std::size_t e = s + 1;
    while (e < units_.size() && fits(latin_row(s, e + 1))) ++e;
    rows.push_back({s, e});
    s = e;
  }
  // No single word alone on the last row when the one before can give it a neighbour.
  if (rows.size() >= 2) {
    Span& last = rows.back();
    Span& before = rows[rows.size() - 2];
    // With one cell per character and width 9, "aaa bb cc" and "dd" become "aaa bb" and "cc dd".
    // The row before needs two units, so that it is not left empty.
    if (last.e - last.s == 1 && before.e - before.s >= 2 && fits(latin_row(before.e - 1, last.e))) {
      --before.e;
      --last.s;
    }
  }
  for (const Span& row : rows) {
    result.rows.push_back({latin_row(row.s, row.e), units_[row.s].first, units_[row.e - 1].end});
  }
  // Units too wide are reported but not cut; their rows keep the full text.
  for (const Unit& unit : units_) {
    const int w = measure(unit.text);
    if (w > width_) result.overflows.push_back({unit.text, w - width_});
  }
}

void Wrapper::japanese() {
  bool last_hard = false;
  for (std::size_t i = 0; i < text_.size();) {
    const char32_t c = text_[i];
    bool hard = false;
    if (const std::u32string_view token = token_at(text_, i); !token.empty()) {
      if (line_break_token(token) || box_break_token(token)) {
        flush(i, true);
        hard = true;
      } else if (!dropped_token(token)) {
        units_.push_back({std::u32string(token), i, i + token.size(), false});
      }
      i += token.size();
    } else if (c == kNoBreakOpen) {
      // Without a closing mark the run goes to the end of the text. An empty pair adds no unit,
      // which matters because later code takes the front and back of each unit's text.
      std::size_t close = text_.find(kNoBreakClose, i + 1);
      const std::size_t end = close == std::u32string_view::npos ? text_.size() : close + 1;
      if (close == std::u32string_view::npos) close = text_.size();
      if (close > i + 1)
        units_.push_back({std::u32string(text_.substr(i + 1, close - i - 1)), i, end, false});
      i = end;
    } else if (const std::size_t newline = newline_at(text_, i); newline > 0) {
      flush(i, true);
      hard = true;
      i += newline;
    } else {
      const auto ascii_word = [](char32_t a) { return a > U' ' && a < 0x80; };
      // ASCII characters form words only when adjacent in the source, so a dropped token between
      // them splits the word. As "}" is ASCII too, letters right after a token join its unit.
      if (ascii_word(c) && !units_.empty() && units_.back().end == i &&
          ascii_word(units_.back().text.back())) {
        units_.back().text += c;
        units_.back().end = i + 1;
      } else {
        units_.push_back({std::u32string(1, c), i, i + 1, false});
      }
      const char32_t k = kana(c);
      bool prefer = japanese_blank(c) || in(kJapaneseSentence, k);
      // A particle is a good break only before a gap, a brace, a no-break run or the end. Directly
      // before another character it may be part of a word, as は in はな.
      if (!prefer && in(kParticles, k)) {
        const char32_t next = i + 1 < text_.size() ? text_[i + 1] : 0;
        prefer = i + 1 == text_.size() || next == U'\t' || next == U'\n' || next == U'\r' ||
                 next == U' ' || next == U'{' || next == U'\u3000' || next == kNoBreakOpen ||
                 next == kGameBlank;
      }
      if (prefer) units_.back().flag = true;
      ++i;
    }
    last_hard = hard;
  }
  finish(true, last_hard);
}

std::u32string Wrapper::japanese_row(std::size_t s, std::size_t e) const {
  std::u32string row;
  for (std::size_t k = s; k < e; ++k) row += units_[k].text;
  while (!row.empty() && japanese_blank(row.back())) row.pop_back();
  return row;
}

bool blank_unit(const std::u32string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), japanese_blank);
}

// Tells whether a row may end before unit k, with k from 1 to the number of units. Blanks after
// the break are passed over because the next row skips them too: in "A 。" a break before the space
// would put "。" at the start of a row.
bool Wrapper::break_allowed(std::size_t k) const {
  if (in(kOpeners, kana(units_[k - 1].text.back()))) return false;
  std::size_t next = k;
  while (next < units_.size() && blank_unit(units_[next].text)) ++next;
  return next == units_.size() || !in(kNoLineStart, kana(units_[next].text.front()));
}

void Wrapper::flush_japanese() {
  const std::size_t n = units_.size();
  for (std::size_t s = 0; s < n;) {
    while (s < n && japanese_blank(units_[s].text.front())) ++s;
    if (s == n) break;
    // `j` becomes the furthest end that fits, though at least one unit is taken.
    std::size_t j = s + 1;
    while (j < n && fits(japanese_row(s, j + 1))) ++j;
    std::size_t e = n;
    if (!(j == n && fits(japanese_row(s, n)))) {
      e = 0;
      // The nearest preferred break wins over a fuller row: with room for 8 units and the only
      // preferred break after 3, the row ends after 3.
      for (std::size_t k = j; k > s; --k) {
        if (units_[k - 1].flag && break_allowed(k)) {
          e = k;
          break;
        }
      }
      // Without a preferred break, the furthest allowed one is taken. If there is none either, the
      // row grows past the width until a break is allowed, and the excess is reported as an
      // overflow.
      if (e == 0) {
        e = s + 1;
        for (std::size_t k = j; k > s + 1; --k) {
          if (break_allowed(k)) {
            e = k;
            break;
          }
        }
        while (e < n && !break_allowed(e)) ++e;
      }
    }
    const std::u32string row = japanese_row(s, e);
    const int w = measure(row);
    if (w > width_) result.overflows.push_back({row, w - width_});
    // The end offset takes in the trailing blanks that the row's text lost.
    result.rows.push_back({row, units_[s].first, units_[e - 1].end});
    s = e;
  }
}

// Looks for the token spelling as well as the character codes, since a text can arrive with
// either.
bool has_seals(std::u32string_view text) {
  if (text.find(U"{seal:") != std::u32string_view::npos) return true;
  if (text.find(U"{/seal}") != std::u32string_view::npos) return true;
  return std::any_of(text.begin(), text.end(), [](char32_t c) {
    return (c >= kSealOrb && c <= kSealEnd) ||
           (c >= kSealContinue && c < kSealContinue + kSealKinds);
  });
}

// Carries an open seal span over row ends, so that each row draws its share of the span.
void seal_rows(std::u32string_view text, std::vector<WrapLine>& rows) {
  int open = -1;
  std::size_t previous_end = 0;
  for (WrapLine& row : rows) {
    // The breaks between rows are in no row's text, so they are looked up in the source. A clear
    // or a new box ends an open span, while a plain line break lets it continue.
    if (row.first > previous_end) {
      const auto between = text.substr(previous_end, row.first - previous_end);
      if (between.find(U"{clear}") != std::u32string_view::npos ||
          between.find(U"{box}") != std::u32string_view::npos) {
        open = -1;
      }
    }
    // Expansion comes first, because the scan below recognises only the codes.
    row.text = expand_seals(row.text);
    if (open >= 0) row.text.insert(row.text.begin(), static_cast<char32_t>(kSealContinue + open));
    for (char32_t c : row.text) {
      if (c >= kSealOrb && c < kSealOrb + kSealKinds) open = static_cast<int>(c - kSealOrb);
      if (c == kSealEnd) open = -1;
    }
    previous_end = row.end;
  }
}

}  // namespace

char32_t kana(char32_t c) {
  return plain_char(c);
}

WrapResult wrap_text(std::u32string_view text, int width, bool sentence, bool force_japanese) {
  bool japanese = force_japanese;
  if (!japanese && !sentence) {
    japanese = std::any_of(text.begin(), text.end(), [](char32_t c) {
      // Kana or a code from 0xE000 to 0xE09F selects the Japanese path; kanji alone do not. In
      // sentence mode only force_japanese does.
      return (c >= 0x3040 && c <= 0x30FF) || (c >= 0xE000 && c <= 0xE09F);
    });
  }
  Wrapper wrapper(text, width);
  if (japanese) {
    wrapper.japanese();
  } else {
    wrapper.latin(sentence);
  }
  if (has_seals(text)) seal_rows(text, wrapper.result.rows);
  // `result` is a member, so without the move the return would copy it.
  return std::move(wrapper.result);
}

}  // namespace tamrok::game
