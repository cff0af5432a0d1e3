// The JSON texts of the phone's input events (touches, phone keys, key codes, text and clipboard).
// Pure functions: values in, compact JSON out, so that what reaches the parent client or the
// media library can be checked byte for byte.
#pragma once

#include <string>
#include <vector>

// One finger point as fractions of the phone's width and height.
struct TouchPoint {
    float x = 0;
    float y = 0;
};

// "status" of a touch event.
enum TouchStatus : int {
    kTouchPress = 0,
    kTouchRelease = 1,
    kTouchMove = 2,
};

// A JSON number as the phone's side expects it: whole values as integers, other values with six
// decimals ("%f"), very small or very large ones in exponent form.
std::string FormatJsonNumber(double value);

// {"szFun":"FunOnTouchEvent","nOrderID":n,"jsonData":{"count":k,"status":s,"type":0,
//  "points":[{"id":0,"x":..,"y":..},...]}[,"recode":true]}
std::string BuildTouchJson(int nOrderID, int status, const std::vector<TouchPoint>& points, bool recode);

// {"szFun":fun,"nOrderID":n[,"recode":true]}: the phone-key buttons.
std::string BuildKeyButtonJson(const char* fun, int nOrderID, bool recode);

// {"szFun":fun,"nOrderID":n,"szText":text}: key codes, typed text, clipboard texts. The text is
// ANSI bytes; cJSON escapes what JSON needs escaped and leaves other bytes as they are.
std::string BuildTextEventJson(const char* fun, int nOrderID, const std::string& text);

// {"nOrderID":n}: the copy request to the phone.
std::string BuildOrderIdJson(int nOrderID);
