#pragma once

/// @file
/// Button sets, icons, default buttons and answers of the platform's message
/// box, with the values modules already use. Where a Windows header defines
/// them first, its macros (same values) stand.

#ifndef MB_OK
inline constexpr unsigned MB_OK = 0x00000000;  ///< one OK button
inline constexpr unsigned MB_OKCANCEL = 0x00000001;  ///< OK and Cancel
inline constexpr unsigned MB_ABORTRETRYIGNORE = 0x00000002;  ///< Abort, Retry and Ignore
inline constexpr unsigned MB_YESNOCANCEL = 0x00000003;  ///< Yes, No and Cancel
inline constexpr unsigned MB_YESNO = 0x00000004;  ///< Yes and No
inline constexpr unsigned MB_RETRYCANCEL = 0x00000005;  ///< Retry and Cancel

inline constexpr unsigned MB_ICONHAND = 0x00000010;  ///< the stop icon
inline constexpr unsigned MB_ICONERROR = MB_ICONHAND;  ///< the same as MB_ICONHAND
inline constexpr unsigned MB_ICONSTOP = MB_ICONHAND;  ///< the same as MB_ICONHAND
inline constexpr unsigned MB_ICONQUESTION = 0x00000020;  ///< the question icon
inline constexpr unsigned MB_ICONEXCLAMATION = 0x00000030;  ///< the warning icon
inline constexpr unsigned MB_ICONWARNING = MB_ICONEXCLAMATION;  ///< the same as MB_ICONEXCLAMATION
inline constexpr unsigned MB_ICONASTERISK = 0x00000040;  ///< the information icon
inline constexpr unsigned MB_ICONINFORMATION = MB_ICONASTERISK;  ///< the same as MB_ICONASTERISK

inline constexpr unsigned MB_DEFBUTTON1 = 0x00000000;  ///< the first button is the default
inline constexpr unsigned MB_DEFBUTTON2 = 0x00000100;  ///< the second button is the default
inline constexpr unsigned MB_DEFBUTTON3 = 0x00000200;  ///< the third button is the default

inline constexpr unsigned MB_APPLMODAL = 0x00000000;  ///< modal to the application (every box is)
inline constexpr unsigned MB_SYSTEMMODAL = 0x00001000;  ///< the box stays on top of other windows
inline constexpr unsigned MB_TASKMODAL = 0x00002000;  ///< kept for ported code
inline constexpr unsigned MB_TOPMOST = 0x00040000;  ///< the box stays on top of other windows

inline constexpr unsigned MB_TYPEMASK = 0x0000000F;  ///< the bits of the button set
inline constexpr unsigned MB_ICONMASK = 0x000000F0;  ///< the bits of the icon
inline constexpr unsigned MB_DEFMASK = 0x00000F00;  ///< the bits of the default button
#endif

#ifndef IDOK
inline constexpr int IDOK = 1;  ///< OK was pressed
inline constexpr int IDCANCEL = 2;  ///< Cancel was pressed
inline constexpr int IDABORT = 3;  ///< Abort was pressed
inline constexpr int IDRETRY = 4;  ///< Retry was pressed
inline constexpr int IDIGNORE = 5;  ///< Ignore was pressed
inline constexpr int IDYES = 6;  ///< Yes was pressed
inline constexpr int IDNO = 7;  ///< No was pressed
#endif
