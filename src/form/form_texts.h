// The settings' texts of UTF-8 (JobSettings::Utf8Texts) on the form, whose
// fields hold code page 437 cells: each character the code page has is
// shown as its cell, any other as '?'. A text left as shown goes to the
// job and the save as it was loaded, so no character is lost; one typed
// over is its cells' UTF-8.
#pragma once

#include "settings/job_settings.h"

struct FormTexts {
  bool Utf8 = false;   // the texts were UTF-8 when shown
  JobSettings Loaded;  // the texts as they came
  JobSettings Shown;   // the texts as the fields got them
};

// Puts s's UTF-8 texts into cells for the fields (s then holds code page
// 437 texts), keeping what they were in t. Texts of code page 437 are left
// as they are.
void ShowTexts(FormTexts& t, JobSettings& s);

// s as the job and the save take it: with UTF-8 texts again where they
// were shown from UTF-8.
JobSettings TextsAsLoaded(const FormTexts& t, const JobSettings& s);
