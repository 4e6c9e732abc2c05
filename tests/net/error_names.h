// Names of the client's error classes, so that a failed check says which
// class came instead of a number.
#pragma once

#include "net/https_client.h"

namespace tovrel::net {

inline const char* name_of(HttpsError error) {
  switch (error) {
    case HttpsError::None:
      return "None";
    case HttpsError::BadAddress:
      return "BadAddress";
    case HttpsError::Resolve:
      return "Resolve";
    case HttpsError::Connect:
      return "Connect";
    case HttpsError::Timeout:
      return "Timeout";
    case HttpsError::Tls:
      return "Tls";
    case HttpsError::TooManyRedirects:
      return "TooManyRedirects";
    case HttpsError::RedirectNotHttps:
      return "RedirectNotHttps";
    case HttpsError::BodyTooLarge:
      return "BodyTooLarge";
    case HttpsError::Transfer:
      return "Transfer";
  }
  return "?";
}

}  // namespace tovrel::net
