#pragma once

// Stand-in for <shobjidl.h>: the COM interfaces that start packaged
// applications and give a runtime object its owner window.

#include "windows_standin/win_types.h"

enum ACTIVATEOPTIONS { AO_NONE = 0x0 };

// {45BA127D-10A8-46EA-8AB7-56EA9078943C}
inline constexpr CLSID CLSID_ApplicationActivationManager = {
    0x45BA127D, 0x10A8, 0x46EA, {0x8A, 0xB7, 0x56, 0xEA, 0x90, 0x78, 0x94, 0x3C}};

struct IApplicationActivationManager {
  // {2E941141-7F97-4756-BA1D-9DECDE894A3D}
  static constexpr IID iid = {
      0x2E941141, 0x7F97, 0x4756, {0xBA, 0x1D, 0x9D, 0xEC, 0xDE, 0x89, 0x4A, 0x3D}};
  virtual ~IApplicationActivationManager() = default;
  virtual HRESULT ActivateApplication(LPCWSTR app_user_model_id, LPCWSTR arguments,
                                      ACTIVATEOPTIONS options, DWORD* process_id) = 0;
};

struct IInitializeWithWindow {
  // {3E68D4BD-7135-4D10-8018-9FB6D9F33FA1}
  static constexpr IID iid = {
      0x3E68D4BD, 0x7135, 0x4D10, {0x80, 0x18, 0x9F, 0xB6, 0xD9, 0xF3, 0x3F, 0xA1}};
  virtual ~IInitializeWithWindow() = default;
  virtual HRESULT Initialize(HWND owner) = 0;
};
