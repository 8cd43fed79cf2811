// The template part of the scanner (see rtf_scan.h).
#pragma once

namespace quorix::client::body {

inline int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

template <typename OnWord>
QByteArray groupData(QByteArrayView group, OnWord onWord) {
  QByteArray data;
  RtfScanner scanner(group, 0);
  int depth = 0;
  int pending = -1;
  for (;;) {
    const RtfToken t = scanner.next();
    if (t.kind == RtfToken::End) break;
    if (t.kind == RtfToken::GroupOpen) {
      if (++depth > 1) {
        scanner.setPosition(RtfScanner::groupEnd(group, t.start));
        --depth;
      }
      continue;
    }
    if (t.kind == RtfToken::GroupClose) {
      if (--depth <= 0) break;
      continue;
    }
    if (depth != 1) continue;
    if (t.kind == RtfToken::ControlWord) {
      onWord(t);
    } else if (t.kind == RtfToken::Binary) {
      data.append(t.word.data(), t.word.size());
    } else if (t.kind == RtfToken::Text) {
      for (const char c : t.word) {
        const int v = hexValue(c);
        if (v < 0) continue;
        if (pending < 0) {
          pending = v;
        } else {
          data.append(static_cast<char>(pending * 16 + v));
          pending = -1;
        }
      }
    }
  }
  return data;
}

}  // namespace quorix::client::body
