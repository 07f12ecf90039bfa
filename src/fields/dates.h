// Date values of the field engine's date fields: a day number counts days
// from 1 January 1900 (day 0, which also stands for "no date") in the
// Gregorian calendar where 1900 is not a leap year; 65535 is 6 June 2079.
// A date is edited as digits in one of six layouts (formats 1-6). A format
// code outside 1-6 is read and written as format 3, whose blank text it shares.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Date formats are numbered 1 to DateFormats.
constexpr uint8_t DateFormats = 6;
constexpr bool IsDateFormat(uint8_t format) { return format >= 1 && format <= DateFormats; }

// The format names the engine shows in its correction message.
std::string_view DateFormatName(uint8_t format);

// The n-th digit (n from 1) of the text, counting only "0"-"9"; the text's
// last character when it has fewer digits, character 0 for an empty text.
char DateDigit(std::string_view text, int n);

uint16_t DateDay(std::string_view text, uint8_t format);
uint16_t DateMonth(std::string_view text, uint8_t format);
// Two-digit years widen: below 78 to 20xx, 78 to 999 to 1900 + v.
uint16_t DateYear(std::string_view text, uint8_t format);

uint16_t DateToDayNumber(std::string_view text, uint8_t format);
std::string DayNumberToText(uint16_t dayNumber, uint8_t format);
std::string DateText(uint16_t day, uint16_t month, uint16_t year, uint8_t format);
bool IsValidDate(std::string_view text, uint8_t format);
std::string DigitsOnly(std::string_view text);
