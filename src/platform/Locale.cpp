#include "platform/Locale.h"

#include <QCollator>
#include <QLocale>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Utf8.h"

namespace platform {

namespace {

std::mutex g_overrideMutex;
std::string g_overrideName;
std::atomic<unsigned> g_localeGeneration{1};

QLocale CurrentLocale() {
  std::lock_guard<std::mutex> lock(g_overrideMutex);
  if (g_overrideName.empty()) return QLocale::system();
  return QLocale(QString::fromStdString(g_overrideName));
}

// One collator per thread, rebuilt only when the locale override changes: sorting a large
// directory compares names many thousands of times.
const QCollator& Collator() {
  struct Cache {
    unsigned generation = 0;
    std::unique_ptr<QCollator> collator;
  };
  thread_local Cache cache;
  const unsigned generation = g_localeGeneration.load(std::memory_order_acquire);
  if (!cache.collator || cache.generation != generation) {
    auto collator = std::make_unique<QCollator>(CurrentLocale());
    collator->setCaseSensitivity(Qt::CaseInsensitive);
    collator->setNumericMode(false);
    collator->setIgnorePunctuation(false);
    cache.collator = std::move(collator);
    cache.generation = generation;
  }
  return *cache.collator;
}

int Sign(int value) {
  return (value > 0) - (value < 0);
}

// File names are bytes. Valid UTF-8 decodes as usual; every byte that is not part of a valid
// sequence becomes a lone surrogate U+DC80..U+DCFF, so that two different names never decode to
// the same text and the bytes come back unchanged on encoding.
QString DecodeBytes(const std::string& bytes) {
  std::u16string text;
  DecodeUtf8(bytes, text, InvalidUtf8::Escape);
  // Copied as it stands: QString::fromUtf16 would take a leading U+FEFF or U+FFFE for a byte
  // order mark, dropping the one and byte-swapping the whole name after the other.
  return QStringView(text).toString();
}

// The order of CompareTextLocale for texts already decoded (`ta` from `a`, `tb` from `b`).
int CompareDecoded(const std::string& a, std::u16string_view ta, const std::string& b,
                   std::u16string_view tb) {
  if (a == b) return 0;
  const QStringView va(ta.data(), static_cast<qsizetype>(ta.size()));
  const QStringView vb(tb.data(), static_cast<qsizetype>(tb.size()));
  if (const int r = Sign(Collator().compare(va, vb))) return r;
  // The collator calls some different names equal; keep the order total and stable.
  if (const int r = Sign(va.compare(vb, Qt::CaseInsensitive))) return r;
  return Sign(a.compare(b));
}

std::string EncodeBytes(const QString& text) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(text.size()));
  auto put = [&bytes](char32_t c) {
    if (c < 0x80) {
      bytes.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      bytes.push_back(static_cast<char>(0xC0 | (c >> 6)));
      bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      bytes.push_back(static_cast<char>(0xE0 | (c >> 12)));
      bytes.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      bytes.push_back(static_cast<char>(0xF0 | (c >> 18)));
      bytes.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      bytes.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t u = text[i].unicode();
    if (QChar::isHighSurrogate(u) && i + 1 < text.size() &&
        QChar::isLowSurrogate(text[i + 1].unicode())) {
      put(QChar::surrogateToUcs4(u, text[i + 1].unicode()));
      ++i;
    } else if (u >= 0xDC80 && u <= 0xDCFF) {
      bytes.push_back(static_cast<char>(u - 0xDC00));  // an undecodable byte, restored
    } else if (QChar::isSurrogate(u)) {
      put(0xFFFD);
    } else {
      put(u);
    }
  }
  return bytes;
}

}  // namespace

int CompareTextLocale(const std::string& a, const std::string& b) {
  if (a == b) return 0;
  // Reused buffers: comparing must not allocate each time.
  thread_local std::u16string ta, tb;
  DecodeUtf8(a, ta, InvalidUtf8::Escape);
  DecodeUtf8(b, tb, InvalidUtf8::Escape);
  return CompareDecoded(a, ta, b, tb);
}

void SortTextLocale(std::vector<std::string>& texts) {
  const std::size_t count = texts.size();
  // Each text is decoded once, not on each of the n log n comparisons of a large directory, and
  // into one buffer for all of them: a directory of half a million names needs no string of its
  // own per name besides its list.
  std::size_t bytes = 0;
  for (const std::string& text : texts) bytes += text.size();
  std::u16string decoded, one;
  decoded.reserve(bytes);
  std::vector<std::size_t> starts(count + 1);
  for (std::size_t i = 0; i < count; ++i) {
    DecodeUtf8(texts[i], one, InvalidUtf8::Escape);
    starts[i] = decoded.size();
    decoded += one;
  }
  starts[count] = decoded.size();
  const std::u16string_view all(decoded);
  const auto text = [&](std::size_t i) { return all.substr(starts[i], starts[i + 1] - starts[i]); };
  std::vector<std::size_t> order(count);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t i, std::size_t j) {
    return CompareDecoded(texts[i], text(i), texts[j], text(j)) < 0;
  });
  // Each text moves to its place along the cycles of the order, within the list itself; a place
  // that is done says so by naming itself.
  for (std::size_t first = 0; first < count; ++first) {
    if (order[first] == first) continue;
    std::string held = std::move(texts[first]);
    std::size_t at = first;
    while (order[at] != first) {
      const std::size_t from = order[at];
      texts[at] = std::move(texts[from]);
      order[at] = at;
      at = from;
    }
    texts[at] = std::move(held);
    order[at] = at;
  }
}

bool SameTextIgnoreCase(const std::string& a, const std::string& b) {
  if (a == b) return true;
  return DecodeBytes(a).compare(DecodeBytes(b), Qt::CaseInsensitive) == 0;
}

std::string LowerCase(const std::string& text) {
  // Qt's case mapping turns lone surrogates into U+FFFD, so the undecodable bytes are kept aside
  // and only the decodable runs between them are mapped.
  const QString decoded = DecodeBytes(text);
  QString lowered;
  lowered.reserve(decoded.size());
  qsizetype runStart = 0;
  for (qsizetype i = 0; i <= decoded.size(); ++i) {
    const bool escaped = i < decoded.size() && decoded[i].unicode() >= 0xDC80 &&
                         decoded[i].unicode() <= 0xDCFF &&
                         (i == 0 || !decoded[i - 1].isHighSurrogate());
    if (i == decoded.size() || escaped) {
      lowered += decoded.mid(runStart, i - runStart).toLower();
      if (escaped) lowered += decoded[i];
      runStart = i + 1;
    }
  }
  return EncodeBytes(lowered);
}

NumberSymbols LocaleNumberSymbols() {
  const QLocale locale = CurrentLocale();
  return {locale.decimalPoint().toStdString(), locale.groupSeparator().toStdString(),
          locale.negativeSign().toStdString()};
}

char32_t DecimalSeparator() {
  const std::string text = LocaleNumberSymbols().Decimal;
  char32_t point = U'.';
  return !text.empty() && Utf8SequenceAt(text, 0, point) > 0 ? point : U'.';
}

std::string DecimalSeparatorText() {
  return LocaleNumberSymbols().Decimal;
}

void SetLocaleOverride(const std::string& name) {
  {
    std::lock_guard<std::mutex> lock(g_overrideMutex);
    g_overrideName = name;
  }
  g_localeGeneration.fetch_add(1, std::memory_order_acq_rel);
}

}  // namespace platform
