#ifndef HASH_GOST_R_34_11_94_H
#define HASH_GOST_R_34_11_94_H

/*
 * libHash_GOST_R_34_11_94.so: GOST R 34.11-94 hashes of texts and XML
 * documents and the normalisation of text to Windows-1251, as a plain C ABI.
 * The API object loads the library with dlopen and finds the entry points by
 * these names with dlsym, so their names (leading underscore included) and
 * signatures are the contract; nothing else is exported.
 *
 * Texts are UTF-16 in the machine's byte order (char16_t), given as a pointer
 * and a length in code units; they need no terminating zero and may hold
 * zeros. A text result is a GostText the library allocates and the caller
 * releases with _FreeText; its data ends with a zero after `length` units.
 *
 * Every entry point catches its own failures: it returns -1 and puts the
 * failure's message (Russian, UTF-16) into the result slot. The slot is
 * always set, so a caller can release it the same way on every path.
 *
 * What is computed:
 * - _GOSTHash: GOST R 34.11-94 with the CryptoPro parameter set
 *   (id-GostR3411-94-CryptoProParamSet, RFC 4357) over the UTF-8 bytes of the
 *   text, written as 64 lower-case hexadecimal digits, the digest bytes in the
 *   order libgcrypt, OpenSSL's GOST engine and rhash put them out (the empty
 *   text gives 981e5f3c...56c0). A lone surrogate is a failure.
 * - _GOSTHashXML: the same hash over the Exclusive XML Canonicalization 1.0
 *   form (without comments) of the document with every ds:Signature element
 *   (namespace http://www.w3.org/2000/09/xmldsig#) left out: what an
 *   enveloped XMLDSig reference with URI="" digests. Written in Base64, as a
 *   ds:DigestValue holds it. A document with a DOCTYPE is refused.
 * - _CheckGOSTHashXML: 1 when every GOST R 34.11-94 reference of the
 *   document's signatures (ds:Reference with URI="" and a DigestMethod of
 *   http://www.w3.org/2001/04/xmldsig-more#gostr3411) holds the digest of the
 *   document computed as its transforms say, 0 when one differs or there is
 *   none, -1 on failure (not XML, a transform that is not supported).
 * - _Normalization: the text through Windows-1251 and back; a character the
 *   code page lacks becomes one "?".
 */

#include <stddef.h>
#ifdef __cplusplus
extern "C" {
#else
#include <uchar.h>
#endif

typedef struct GostText {
  char16_t* data;
  size_t length;
} GostText;

/* Text in, text out: 0 with the result in *result, or -1 with the message. */
typedef int (*GostTextEntry)(GostText* result, const char16_t* text, size_t length);
/* 1 or 0 with *message empty, or -1 with the failure's message in *message. */
typedef int (*GostCheckEntry)(GostText* message, const char16_t* text, size_t length);
typedef void (*GostFreeEntry)(GostText* text);

int _GOSTHash(GostText* result, const char16_t* text, size_t length);
int _GOSTHashXML(GostText* result, const char16_t* text, size_t length);
int _CheckGOSTHashXML(GostText* message, const char16_t* text, size_t length);
int _Normalization(GostText* result, const char16_t* text, size_t length);
/* Releases what an entry point put into a slot and empties the slot. */
void _FreeText(GostText* text);

#ifdef __cplusplus
}
#endif

#endif
