#pragma once

// The error codes the API operations report through their first argument.

namespace vesk::api {

/// The codes an operation's first argument (`err`) receives: 0 when it
/// succeeded; the text of a failure is in the log.
enum ErrorCode : int {
  kOk = 0,
  kUnknownKind = 1,        ///< BuildConnectionString: the database kind is not known
  kGeneratorExists = 2,    ///< dbCreateGenerator: the generator is there already
  kDuplicateValue = 3,     ///< a simple dictionary holds the value already
  kDuplicateCatalog = 4,   ///< a simple dictionary catalog of the name exists
  kNoHandler = 5,          ///< no error or warning handler
  kKladrNotReady = 6,      ///< the KLADR tables are not open
  kNoRow = 7,              ///< a typed value with a default: the statement gave no row
  kSeveralRows = 8,        ///< ... more than one row
  kFailed = 255,           ///< any other failure; its text is in the log
};

}  // namespace vesk::api
