// Key scripts for the headless backend ("ab<Tab><F10>").
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "console/headless.h"
#include "console/keys.h"

// How far <Later> moves the typing on: past any notice (255 characters at
// 150 ms), which takes every key typed while it shows.
constexpr uint64_t LaterMs = 60000;

// Pushes a key script: plain characters as they are, named keys in angle
// brackets (<Enter>, <F10>, <Left>, <M133> for a mouse code, ...); the keys
// after <Later> are typed LaterMs after those before it.
inline void PushScript(HeadlessPlatform& p, std::string_view script) {
  static const std::pair<std::string_view, int> named[] = {
      {"BS", KeyBackspace},
      {"Tab", KeyTab},
      {"Enter", KeyEnter},
      {"Esc", KeyEsc},
      {"ShiftTab", -ScanShiftTab},
      {"AltE", -ScanAltE},
      {"AltD", -ScanAltD},
      {"F1", -ScanF1},
      {"F2", -ScanF2},
      {"PgDn", -ScanPgDn},
      {"CtrlPgUp", -ScanCtrlPgUp},
      {"CtrlPgDn", -ScanCtrlPgDn},
      {"F10", -ScanF10},
      {"Home", -ScanHome},
      {"Up", -ScanUp},
      {"PgUp", -ScanPgUp},
      {"Left", -ScanLeft},
      {"Right", -ScanRight},
      {"End", -ScanEnd},
      {"Down", -ScanDown},
      {"Ins", -ScanIns},
      {"Del", -ScanDel},
      {"CtrlLeft", -ScanCtrlLeft},
      {"CtrlRight", -ScanCtrlRight},
  };
  for (size_t i = 0; i < script.size(); ++i) {
    if (script[i] != '<') {
      PushKey(p, static_cast<uint8_t>(script[i]));
      continue;
    }
    const size_t end = script.find('>', i);
    const std::string_view name = script.substr(i + 1, end - i - 1);
    i = end;
    if (name == "Later") {
      p.TypingAtMs += LaterMs;
      continue;
    }
    if (name[0] == 'M' && name.size() == 4) {
      PushMouse(p, static_cast<uint8_t>(std::stoi(std::string(name.substr(1)))));
      continue;
    }
    bool found = false;
    for (const auto& [n, code] : named) {
      if (n != name) continue;
      if (code > 0)
        PushKey(p, static_cast<uint8_t>(code));
      else
        PushScan(p, static_cast<uint8_t>(-code));
      found = true;
    }
    if (!found) throw std::invalid_argument("unknown key <" + std::string(name) + ">");
  }
}
