#pragma once

#include <functional>

#include "rtl/ansi_string.h"

/// The host application's class. The library only passes pointers to it around.
class Module_Work;

/// The host callback: a callable bound to the host object, receiving a host
/// command text and two untyped pointers (the answer slot and the payload).
/// An empty function is the "no callback" state.
using HostCallback = std::function<void(AnsiString command, void* answer, void* payload)>;

/// Binds a member function of the host's class to its object, for hosts that
/// keep the Windows workstation's `void (Module_Work::*)(AnsiString, void*, void*)`.
template <class Host>
HostCallback BindHostCallback(void (Host::*method)(AnsiString, void*, void*), Host* host) {
  if (method == nullptr || host == nullptr) return {};
  return [method, host](AnsiString command, void* answer, void* payload) {
    (host->*method)(std::move(command), answer, payload);
  };
}

///@{
/// The error/warning handlers a host installs in an API object (members
/// Err_Warn_Handler and Err_Warn_Handler_Ex). A plain function binds to them
/// as well as a lambda that captures the host. The library only forwards the
/// values: what the pointers and flags mean is the host's.
using ErrWarnHandler = std::function<void(void* target, void* second, AnsiString message, AnsiString secondText,
                                          bool flag)>;
using ErrWarnHandlerEx = std::function<void(void* target, void* second, AnsiString message, AnsiString secondText,
                                            bool flag, AnsiString thirdText, AnsiString fourthText, bool secondFlag)>;
///@}
