// The settings form: its fixed texts and the 18 fields bound to the job's
// settings.
#pragma once

struct Console;
struct Program;

// The grey title row and the yellow labels, over whatever the screen shows.
void DrawSettingsScreen(Console& con);
// Places and binds the 18 fields; the four justify letters go through their
// one-character copies, set here from the letters.
void DefineSettingsFields(Program& p);
// Takes the letters back from their copies; an emptied copy keeps its letter
// (and shows it again).
void CopyLettersBack(Program& p);
