#pragma once
// The graphics layer's error texts, each defined once: the image readers below the class
// library and its graphics classes raise the same kinds with the same wording.

inline constexpr const char* SInvalidBitmap = "Bitmap image is not valid";
inline constexpr const char* SOutOfResources = "Out of system resources";
inline constexpr const char* SNoCanvasHandle = "Canvas does not allow drawing";
// An image file that was created but could not be written whole: its name, then the reason.
inline constexpr const char* SImageWriteError = "Cannot write file \"%s\". %s";
