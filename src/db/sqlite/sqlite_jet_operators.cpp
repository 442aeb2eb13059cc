// Jet's operators that SQLite has no form for: '&' (Null counts as empty
// text), '+' deciding between adding and joining by its values, '/' always
// dividing floats, Mod and '\' on operands rounded to whole numbers, '^',
// and LIKE with ANSI-92 wildcards ignoring letter case.

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "db/sqlite/sqlite_jet_collation.h"
#include "db/sqlite/sqlite_jet_function_args.h"
#include "db/sqlite/sqlite_jet_functions.h"
#include "rtl/ansi_string.h"

namespace vesk::db {
namespace {

using namespace jetfn;

void CatFn(sqlite3_context* ctx, int, Args argv) {
  if (IsNull(argv[0]) && IsNull(argv[1])) return sqlite3_result_null(ctx);
  ResultText(ctx, TextOf(argv[0]) + TextOf(argv[1]));
}

bool IsText(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_TEXT; }

void AddFn(sqlite3_context* ctx, int argc, Args argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  if (IsText(argv[0]) && IsText(argv[1])) {
    std::string out(TextArg(argv[0]));
    out.append(TextArg(argv[1]));
    return ResultText(ctx, out);
  }
  if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && sqlite3_value_type(argv[1]) == SQLITE_INTEGER) {
    sqlite3_int64 sum = 0;
    if (!__builtin_add_overflow(sqlite3_value_int64(argv[0]), sqlite3_value_int64(argv[1]), &sum))
      return sqlite3_result_int64(ctx, sum);
  }
  const auto a = NumberArg(ctx, argv[0], "+");
  if (!a) return;
  const auto b = NumberArg(ctx, argv[1], "+");
  if (!b) return;
  sqlite3_result_double(ctx, *a + *b);
}

void DivFn(sqlite3_context* ctx, int argc, Args argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  const auto a = NumberArg(ctx, argv[0], "/");
  if (!a) return;
  const auto b = NumberArg(ctx, argv[1], "/");
  if (!b) return;
  if (*b == 0) return ResultError(ctx, "Division by zero");
  sqlite3_result_double(ctx, *a / *b);
}

constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();

template <bool Remainder>
void IntegerOpFn(sqlite3_context* ctx, int argc, Args argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  const char* name = Remainder ? "Mod" : "\\";
  const auto a = IntegerArg(ctx, argv[0], name, kMin * 65536 * 65536, kMax * 65536 * 65536);
  if (!a) return;
  const auto b = IntegerArg(ctx, argv[1], name, kMin * 65536 * 65536, kMax * 65536 * 65536);
  if (!b) return;
  if (*b == 0) return ResultError(ctx, "Division by zero");
  sqlite3_result_int64(ctx, Remainder ? *a % *b : *a / *b);
}

void PowFn(sqlite3_context* ctx, int argc, Args argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  const auto a = NumberArg(ctx, argv[0], "^");
  if (!a) return;
  const auto b = NumberArg(ctx, argv[1], "^");
  if (!b) return;
  const double r = std::pow(*a, *b);
  if (!std::isfinite(r)) return ResultError(ctx, "^: invalid procedure call or overflow");
  ResultNumber(ctx, r);
}

// ---- LIKE ---------------------------------------------------------------------
//
// Both texts are compared as their Jet weights (letter case folded). A scan
// calls jet_like once a row with the same pattern, so the folded pattern is
// kept with the statement, and the same statements come again and again with
// the same patterns, so the last few folded patterns are kept too (per
// thread, as connections are used); short values are folded on the stack,
// and a "%" followed by plain characters only is matched against the end of
// the value at once.

// Jet weights of the pattern's special characters (ASCII: twice the code).
constexpr char32_t W(char c) { return static_cast<char32_t>(c) * 2; }

std::u32string Folded(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t pos = 0; pos < s.size();) out += JetTextWeight(rtl::DecodeUtf8(s, pos));
  return out;
}

// [abc], [a-z], [!abc] or [^abc] at p[i] (just after '['); advances i past ']'.
// nullopt when the bracket does not close: then '[' is an ordinary character.
std::optional<bool> MatchClass(std::u32string_view p, std::size_t& i, char32_t c) {
  std::size_t k = i;
  bool negate = false;
  if (k < p.size() && (p[k] == W('!') || p[k] == W('^'))) {
    negate = true;
    ++k;
  }
  bool matched = false;
  bool firstChar = true;
  while (k < p.size() && (p[k] != W(']') || firstChar)) {
    firstChar = false;
    if (k + 2 < p.size() && p[k + 1] == W('-') && p[k + 2] != W(']')) {
      if (c >= p[k] && c <= p[k + 2]) matched = true;
      k += 3;
    } else {
      if (c == p[k]) matched = true;
      ++k;
    }
  }
  if (k >= p.size()) return std::nullopt;
  i = k + 1;
  return matched != negate;
}

// Whether p[pi..] holds no wildcard, class or escape: plain characters only.
bool PlainRest(std::u32string_view p, std::size_t pi, std::optional<char32_t> escape) {
  for (; pi < p.size(); ++pi)
    if (p[pi] == W('%') || p[pi] == W('_') || p[pi] == W('[') || (escape && p[pi] == *escape)) return false;
  return true;
}

bool LikeMatch(std::u32string_view p, std::size_t pi, std::u32string_view s, std::size_t si,
               std::optional<char32_t> escape) {
  while (pi < p.size()) {
    if (escape && p[pi] == *escape && pi + 1 < p.size()) {
      if (si == s.size() || p[pi + 1] != s[si]) return false;
      pi += 2;
      ++si;
      continue;
    }
    if (p[pi] == W('%')) {
      while (pi < p.size() && p[pi] == W('%')) ++pi;
      if (pi == p.size()) return true;
      if (PlainRest(p, pi, escape)) {
        const std::size_t rest = p.size() - pi;
        return s.size() - si >= rest && s.substr(s.size() - rest) == p.substr(pi);
      }
      for (std::size_t k = si; k <= s.size(); ++k)
        if (LikeMatch(p, pi, s, k, escape)) return true;
      return false;
    }
    if (si == s.size()) return false;
    if (p[pi] == W('_')) {
      ++pi;
      ++si;
      continue;
    }
    if (p[pi] == W('[')) {
      std::size_t next = pi + 1;
      if (const auto m = MatchClass(p, next, s[si])) {
        if (!*m) return false;
        pi = next;
        ++si;
        continue;
      }
    }
    if (p[pi] != s[si]) return false;
    ++pi;
    ++si;
  }
  return si == s.size();
}

// A LIKE pattern folded once per statement, with the shape SimpleMatch reads
// worked out once too: the rows of a scan then only compare.
struct LikePattern {
  explicit LikePattern(std::u32string p) : folded(std::move(p)), runStart(folded.size()), runEnd(folded.size()) {
    for (std::size_t k = 0; k < folded.size(); ++k) {
      if (folded[k] == W('[')) simple = false;
      if (folded[k] != W('%')) continue;
      if (runStart == folded.size()) {
        runStart = k;
        for (runEnd = k; runEnd < folded.size() && folded[runEnd] == W('%');) ++runEnd;
      } else if (k >= runEnd) {
        simple = false;
      }
    }
  }

  std::u32string folded;
  bool simple = true;  // plain characters and '_' around at most one run of '%'
  std::size_t runStart, runEnd;  // the run of '%' (both the size when there is none)
};

// A simple pattern (as "50%%%00000000", KLADR's children of a code) against a
// value whose characters at the compared places are ASCII: the beginning and
// the end are compared byte by byte up to the first difference, without
// folding the whole value. nullopt when the pattern is not simple or a
// compared byte is not ASCII: the general match decides then.
std::optional<bool> SimpleMatch(const LikePattern& pattern, std::string_view text) {
  if (!pattern.simple) return std::nullopt;
  const std::u32string& p = pattern.folded;
  const std::size_t tail = p.size() - pattern.runEnd;
  // Fewer bytes than the pattern's fixed characters: fewer characters too.
  if (text.size() < pattern.runStart + tail) return false;
  const auto compare = [](const char32_t* pc, const char* t, std::size_t n) -> std::optional<bool> {
    for (std::size_t i = 0; i < n; ++i) {
      const auto byte = static_cast<unsigned char>(t[i]);
      if (byte >= 0x80) return std::nullopt;
      if (pc[i] != W('_') && pc[i] != JetAsciiWeight(byte)) return false;
    }
    return true;
  };
  if (const auto m = compare(p.data(), text.data(), pattern.runStart); !m || !*m) return m;
  if (const auto m = compare(p.data() + pattern.runEnd, text.data() + text.size() - tail, tail); !m || !*m) return m;
  // Without a '%' the value has exactly the pattern's characters.
  return pattern.runStart < p.size() || text.size() == p.size();
}

// The last few folded patterns of this thread, the oldest replaced first
// (two LIKEs of one statement each keep theirs). Each is named by a token
// that no other pattern of any thread ever gets, so that a statement can
// keep the token as its auxiliary data (no allocation, nothing to free) and
// find out on the next row whether the pattern is still there.
class KeptPatterns {
 public:
  static KeptPatterns& OfThread() {
    thread_local KeptPatterns kept;
    return kept;
  }

  // The pattern of `token`, null when it was replaced since.
  const LikePattern* Find(std::uintptr_t token) const {
    const Slot& slot = slots_[token % slots_.size()];
    return slot.token == token ? &*slot.pattern : nullptr;
  }

  // The token of the folded `text`, folded now when it is not kept.
  std::uintptr_t Keep(std::string_view text) {
    for (const Slot& slot : slots_)
      if (slot.pattern && slot.text == text) return slot.token;
    static std::atomic<std::uintptr_t> made{0};
    Slot& slot = slots_[next_];
    slot.text.assign(text);
    slot.pattern.emplace(Folded(text));
    slot.token = (made.fetch_add(1, std::memory_order_relaxed) + 1) * slots_.size() + next_;
    next_ = (next_ + 1) % slots_.size();
    return slot.token;
  }

 private:
  struct Slot {
    std::string text;
    std::optional<LikePattern> pattern;
    std::uintptr_t token = 0;  // never 0 once filled
  };
  std::array<Slot, 4> slots_;
  std::size_t next_ = 0;
};

// The match of `text` against `pattern`.
bool Matches(const LikePattern& pattern, std::string_view text, std::optional<char32_t> escape) {
  if (!escape) {
    if (const auto fixed = SimpleMatch(pattern, text)) return *fixed;
  }
  std::array<char32_t, 128> buffer;  // a value has at most as many characters as bytes
  std::u32string longValue;
  std::size_t n = 0;
  if (text.size() <= buffer.size()) {
    // Codes and most names are ASCII: those bytes fold without decoding.
    for (std::size_t pos = 0; pos < text.size();) {
      const auto byte = static_cast<unsigned char>(text[pos]);
      if (byte < 0x80) {
        buffer[n++] = JetAsciiWeight(byte);
        ++pos;
      } else {
        buffer[n++] = JetTextWeight(rtl::DecodeUtf8(text, pos));
      }
    }
  } else {
    longValue = Folded(text);
  }
  const std::u32string_view value = longValue.empty() ? std::u32string_view(buffer.data(), n) : longValue;
  return LikeMatch(pattern.folded, 0, value, 0, escape);
}

// jet_like(value, pattern[, escape]); the escape character is the engine's
// own clause, which some of the library's statements use.
void LikeFn(sqlite3_context* ctx, int argc, Args argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  std::optional<char32_t> escape;
  if (argc == 3) {
    const std::u32string e = Folded(TextArg(argv[2]));
    if (e.size() != 1) return ResultError(ctx, "ESCAPE expression must be a single character");
    escape = e[0];
  }
  // The rows of one execution find the pattern's token with the statement
  // (SQLite keeps it while the argument is constant); the first row, or one
  // after the pattern was replaced, takes it from the kept ones.
  KeptPatterns& kept = KeptPatterns::OfThread();
  auto token = reinterpret_cast<std::uintptr_t>(sqlite3_get_auxdata(ctx, 1));
  const LikePattern* pattern = token != 0 ? kept.Find(token) : nullptr;
  if (pattern == nullptr) {
    token = kept.Keep(TextArg(argv[1]));
    pattern = kept.Find(token);
    sqlite3_set_auxdata(ctx, 1, reinterpret_cast<void*>(token), nullptr);
  }
  const bool match = Matches(*pattern, TextArg(argv[0]), escape);
  sqlite3_result_int(ctx, match ? -1 : 0);
}

constexpr ScalarDef kOperators[] = {
    {"jet_cat", 2, true, CatFn},
    {"jet_add", 2, true, AddFn},
    {"jet_div", 2, true, DivFn},
    {"jet_mod", 2, true, IntegerOpFn<true>},
    {"jet_intdiv", 2, true, IntegerOpFn<false>},
    {"jet_pow", 2, true, PowFn},
    {"jet_like", 2, true, LikeFn},
    {"jet_like", 3, true, LikeFn},
};

}  // namespace

void RegisterJetOperators(sqlite3* db) { Register(db, kOperators); }

}  // namespace vesk::db
