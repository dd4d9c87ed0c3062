// The text check: reads a DV_TEXTLOG file and the frames it names and says
// where a player could not read a text.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "testkit/testkit.h"

namespace testkit {

namespace {

struct LoggedText {
  int tick = 0, call = 0, colour = 0;
  int gx0 = 0, gy0 = 0, gx1 = 0, gy1 = 0;
  int px0 = 0, py0 = 0, px1 = 0, py1 = 0;
  std::string flags;
  int button = 0;
  std::string mask;
  std::string text;
  std::vector<int> pixels;  // frame offsets of its ink pixels
  std::vector<int> shade;   // and of its shade (outline or drop shade)
  std::vector<int> covered;  // and of its ink a later drawing covers
};

struct LoggedButton {
  int serial = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct LoggedDump {
  int tick = 0;
  std::string file;
  std::vector<LoggedText> texts;
  std::vector<LoggedButton> buttons;
};

bool unpack_mask(LoggedText& t) {
  const int w = t.gx1 - t.gx0, h = t.gy1 - t.gy0;
  if (w <= 0 || h <= 0 || t.gx0 < 0 || t.gy0 < 0 || t.gx1 > 640 || t.gy1 > 480) return false;
  if (t.mask.size() != static_cast<size_t>(w) * h) return false;
  for (int i = 0; i < w * h; ++i) {
    const int p = (t.gy0 + i / w) * 640 + t.gx0 + i % w;
    if (t.mask[static_cast<size_t>(i)] == '1') t.pixels.push_back(p);
    if (t.mask[static_cast<size_t>(i)] == '2') t.shade.push_back(p);
    if (t.mask[static_cast<size_t>(i)] == '3') t.covered.push_back(p);
  }
  return true;
}

std::vector<LoggedDump> read_log(const std::string& log, std::vector<std::string>& faults) {
  std::vector<LoggedDump> dumps;
  std::istringstream in(read_text(log));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string kind;
    ls >> kind;
    if (kind == "dump") {
      dumps.emplace_back();
      ls >> dumps.back().tick >> dumps.back().file;
    } else if (kind == "button" && !dumps.empty()) {
      LoggedButton b;
      ls >> b.serial >> b.x0 >> b.y0 >> b.x1 >> b.y1;
      dumps.back().buttons.push_back(b);
    } else if (kind == "text" && !dumps.empty()) {
      LoggedText t;
      ls >> t.tick >> t.call >> t.colour >> t.gx0 >> t.gy0 >> t.gx1 >> t.gy1 >> t.px0 >> t.py0 >> t.px1 >> t.py1 >>
          t.flags >> t.button >> t.mask;
      std::getline(ls, t.text);
      if (!t.text.empty() && t.text[0] == ' ') t.text.erase(0, 1);
      if (!ls.eof() && ls.fail()) {
        faults.push_back(log + ": unreadable line: " + line);
        continue;
      }
      if (t.mask != "-" && !unpack_mask(t)) faults.push_back(log + ": a text's mask does not fit: " + line);
      dumps.back().texts.push_back(std::move(t));
    }
  }
  return dumps;
}

double channel(uint8_t v) {
  const double c = v / 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double luminance(const uint8_t* rgb) {
  return 0.2126 * channel(rgb[0]) + 0.7152 * channel(rgb[1]) + 0.0722 * channel(rgb[2]);
}

bool bare_number(const std::string& s) {
  const size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
  if (a == std::string::npos) return false;
  for (size_t i = a; i <= b; ++i)
    if (!std::isdigit(static_cast<unsigned char>(s[i])) && !(i == a && s[i] == '-')) return false;
  return true;
}

// A text left unfinished: a mark of work to do, a format or mark-up code
// nobody filled in.
const char* placeholder(const LoggedText& t) {
  static const char* const marks[] = {"TODO", "FIXME", "XXX", "???", "%d", "%s", "%u", "%i", "%ld", "^G", "<name>"};
  for (const char* m : marks)
    if (t.text.find(m) != std::string::npos) return m;
  if (t.flags.find('i') != std::string::npos && bare_number(t.text)) return "a bare number as a caption";
  return nullptr;
}

std::string where(const LoggedText& t) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "\"%s\" at (%d,%d)-(%d,%d) colour %d", t.text.c_str(), t.gx0, t.gy0, t.gx1, t.gy1,
                t.colour);
  return buf;
}

// Two records of one drawing (a line's colour parts), a text and its
// shadow (the same words a pixel or two away), or a line drawn again where
// it stands (a typed line with and without its cursor: the same place, the
// one's ink all under the other's) are not two texts in each other's way.
bool one_text(const LoggedText& a, const LoggedText& b) {
  if (a.call == b.call) return true;
  if (a.text == b.text && std::abs(a.gx0 - b.gx0) <= 2 && std::abs(a.gy0 - b.gy0) <= 2) return true;
  if (a.gx0 != b.gx0 || a.gy0 != b.gy0 || a.colour != b.colour) return false;
  // Both ink lists run in the frame's order.
  return std::includes(a.pixels.begin(), a.pixels.end(), b.pixels.begin(), b.pixels.end()) ||
         std::includes(b.pixels.begin(), b.pixels.end(), a.pixels.begin(), a.pixels.end());
}

}  // namespace

std::vector<std::string> text_cuts(const std::string& log, const std::vector<PanelBox>& over) {
  std::vector<std::string> cuts;
  auto under_a_panel = [&](int p) {
    const int x = p % 640, y = p / 640;
    for (const PanelBox& b : over)
      if (x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1) return true;
    return false;
  };
  for (const LoggedDump& d : read_log(log, cuts)) {
    const std::string name = "tick " + std::to_string(d.tick) + " (" + d.file + "): ";
    for (const LoggedText& t : d.texts) {
      if (t.covered.empty()) continue;
      // A line under a panel that stands over it where it belongs.
      if (!over.empty() && std::all_of(t.covered.begin(), t.covered.end(), under_a_panel)) continue;
      // Glyph columns whose ink shows above and is covered below (or the
      // other way round): a line a panel's edge cuts in half. A panel's
      // side edge hides whole columns and leaves the letters beside it whole.
      std::map<int, int> columns;  // x: 1 ink shown, 2 ink covered, 3 both
      for (int p : t.pixels) columns[p % 640] |= 1;
      for (int p : t.covered) columns[p % 640] |= 2;
      int cut = 0;
      for (const auto& [x, kinds] : columns) cut += kinds == 3;
      if (cut >= 3)
        cuts.push_back(name + where(t) + ": cut across by a drawing over it (" + std::to_string(cut) +
                       " columns shown in part)");
    }
  }
  return cuts;
}

double contrast_ratio(const uint8_t* rgb_a, const uint8_t* rgb_b) {
  const double a = luminance(rgb_a), b = luminance(rgb_b);
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

std::vector<std::string> text_faults(const std::string& log, const std::string& dir) {
  std::vector<std::string> faults;
  const std::vector<LoggedDump> dumps = read_log(log, faults);
  if (dumps.empty()) faults.push_back(log + ": no dumped frame logged");
  for (const LoggedDump& d : dumps) {
    const std::string file = d.file.empty() || d.file[0] == '/' ? d.file : dir + "/" + d.file;
    const std::vector<uint8_t> bytes = read_file(file);
    const std::vector<uint8_t> px = frame_pixels(file);
    const std::string name = "tick " + std::to_string(d.tick) + " (" + d.file + "): ";
    if (px.empty() || bytes.size() < 769 || bytes[bytes.size() - 769] != 12) {
      faults.push_back(name + "the frame cannot be read");
      continue;
    }
    const uint8_t* palette = bytes.data() + bytes.size() - 768;
    // Which text's glyph is at each pixel (the last drawn).
    std::vector<int> owner(640 * 480, -1);
    for (size_t i = 0; i < d.texts.size(); ++i)
      if (d.texts[i].covered.empty() && d.texts[i].flags.find('d') == std::string::npos)
        for (int p : d.texts[i].pixels) owner[static_cast<size_t>(p)] = static_cast<int>(i);
    for (size_t i = 0; i < d.texts.size(); ++i) {
      const LoggedText& t = d.texts[i];
      if (t.flags.find('c') != std::string::npos && t.flags.find('v') == std::string::npos)
        faults.push_back(name + where(t) + ": glyphs left out at the clip box or the screen's edge");
      if (const char* m = placeholder(t)) faults.push_back(name + where(t) + ": a placeholder (" + m + ")");
      // A text a panel covers in part, or on a screen dimmed behind a panel,
      // lies behind that panel: text_cuts judges it.
      if (t.pixels.empty() || !t.covered.empty() || t.flags.find('d') != std::string::npos) continue;
      // Past its panel: its ink partly in it and partly out (a text drawn
      // wholly beside a menu's frame is placed there on purpose; a drop
      // shade a pixel past a row's box hides nothing).
      int ix0 = 640, iy0 = 480, ix1 = 0, iy1 = 0;
      for (int p : t.pixels) {
        ix0 = std::min(ix0, p % 640);
        iy0 = std::min(iy0, p / 640);
        ix1 = std::max(ix1, p % 640 + 1);
        iy1 = std::max(iy1, p / 640 + 1);
      }
      const bool in_panel = ix0 < t.px1 && t.px0 < ix1 && iy0 < t.py1 && t.py0 < iy1;
      if (in_panel && (ix0 < t.px0 || iy0 < t.py0 || ix1 > t.px1 || iy1 > t.py1))
        faults.push_back(name + where(t) + ": past its panel (" + std::to_string(t.px0) + "," +
                         std::to_string(t.py0) + ")-(" + std::to_string(t.px1) + "," + std::to_string(t.py1) + ")");
      // Contrast: the glyphs' colour against the pixels under the text's
      // rectangle that are not its glyphs: a third of them or more below
      // 3:1 (a busy ground such as hatching fails as a plain one does). An
      // outlined text (shade around at least half as many pixels as its
      // ink) may stand out from its outline instead.
      const int w = t.gx1 - t.gx0;
      const double fg = luminance(palette + 3 * (t.colour & 0xFF));
      auto ratio_to = [fg](double bg) { return (std::max(bg, fg) + 0.05) / (std::min(bg, fg) + 0.05); };
      std::vector<double> ratios;
      for (size_t k = 0; k < t.mask.size(); ++k) {
        if (t.mask[k] != '0') continue;
        const size_t p =
            static_cast<size_t>((t.gy0 + static_cast<int>(k) / w) * 640 + t.gx0 + static_cast<int>(k) % w);
        ratios.push_back(ratio_to(luminance(palette + 3 * px[p])));
      }
      double ratio = 21.0;
      if (!ratios.empty()) {
        // The contrast a third of the ground falls below.
        std::sort(ratios.begin(), ratios.end());
        ratio = ratios[ratios.size() / 3];
      }
      if (!t.shade.empty() && 2 * t.shade.size() >= t.pixels.size()) {
        double outline = 0;
        for (int p : t.shade) outline += luminance(palette + 3 * px[static_cast<size_t>(p)]);
        ratio = std::max(ratio, ratio_to(outline / static_cast<double>(t.shade.size())));
      }
      if (ratio < 3.0) {
        char buf[96];
        const uint8_t* c = palette + 3 * (t.colour & 0xFF);
        std::snprintf(buf, sizeof buf, ": contrast %.2f:1 (glyphs #%02x%02x%02x)", ratio, c[0], c[1], c[2]);
        faults.push_back(name + where(t) + buf);
      }
      // Glyphs on another text's glyphs, or lines touching it (three pixels
      // or more right above or below another text's), each pair said once,
      // from the one drawn first.
      std::map<int, int> touching;
      int other = -1;
      for (int p : t.pixels) {
        for (int q : {p, p - 640, p + 640}) {
          if (q < 0 || q >= 640 * 480) continue;
          const int o = owner[static_cast<size_t>(q)];
          if (o <= static_cast<int>(i) || one_text(t, d.texts[static_cast<size_t>(o)])) continue;
          if (q == p || ++touching[o] >= 3) other = o;
        }
        if (other >= 0) break;
      }
      if (other >= 0)
        faults.push_back(name + where(t) + ": over or touching " + where(d.texts[static_cast<size_t>(other)]));
      // Glyphs on a button's face that are not its caption.
      for (const LoggedButton& b : d.buttons) {
        // Its own caption, or a text drawn wholly on it as one.
        if (b.serial == t.button || (t.gx0 >= b.x0 && t.gy0 >= b.y0 && t.gx1 <= b.x1 && t.gy1 <= b.y1)) continue;
        const bool on = std::any_of(t.pixels.begin(), t.pixels.end(), [&](int p) {
          const int x = p % 640, y = p / 640;
          return x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1;
        });
        if (on) {
          faults.push_back(name + where(t) + ": over the face of the button at (" + std::to_string(b.x0) + "," +
                           std::to_string(b.y0) + ")-(" + std::to_string(b.x1) + "," + std::to_string(b.y1) + ")");
          break;
        }
      }
    }
  }
  return faults;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

}  // namespace testkit

namespace testkit {
std::vector<FrameText> frame_texts(const std::string& log, int tick) {
  std::vector<FrameText> out;
  bool in = false;
  size_t at = 0;
  while (at < log.size()) {
    size_t end = log.find('\n', at);
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(at, end - at);
    at = end + 1;
    if (line.rfind("dump ", 0) == 0) in = std::atoi(line.c_str() + 5) == tick;
    if (!in || line.rfind("text ", 0) != 0) continue;
    // text TICK CALL COLOUR GX0 GY0 GX1 GY1 PX0 PY0 PX1 PY1 FLAGS BUTTON MASK
    // STRING: the string follows the fifteenth blank.
    FrameText t;
    std::istringstream fields(line);
    std::string word;
    int values[7] = {};
    for (int k = 0; k < 7 && fields >> word; ++k) values[k] = k == 0 ? 0 : std::atoi(word.c_str());
    t.colour = values[3];
    t.x0 = values[4];
    t.y0 = values[5];
    t.x1 = values[6];
    fields >> t.y1;
    size_t blank = 0;
    for (int k = 0; k < 15 && blank != std::string::npos; ++k) blank = line.find(' ', blank + (k ? 1 : 0));
    if (blank != std::string::npos) t.text = line.substr(blank + 1);
    out.push_back(t);
  }
  return out;
}
}  // namespace testkit
