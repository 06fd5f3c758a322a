#pragma once

// PhilHealth's scheme for claim attachments: the file's SHA-256 (lower-case hex), the file under
// AES-256-CBC with a random 32-byte key (two random 16-byte halves) and a random 16-byte IV, each
// key half and the IV under the certificate's public key (RSA, PKCS#1 v1.5), all in one JSON
// object {docMimeType, hash, key1, key2, iv, doc} with Base64 values.

#include "result.h"

#include <QByteArray>

namespace kiv::ecf4 {

// The AES padding, which PhilHealth does not name: zero bytes up to the block (the only rule
// PhilHealth has written down). A CF4 file never ends in a zero byte, so it comes back exactly.
enum class AesPadding { Zeros, Pkcs7 };
inline constexpr AesPadding EnvelopePadding = AesPadding::Zeros;
// The RSA padding of the key halves and the IV, which PhilHealth does not name either: PKCS#1 v1.5,
// as both of PhilHealth's demo kits use.
enum class RsaPadding { Pkcs1v15, Oaep };
inline constexpr RsaPadding KeyPadding = RsaPadding::Pkcs1v15;

// `certificate`: PEM of an X.509 certificate or of a bare public key.
Result encryptAttachment(const QByteArray &file, const QByteArray &certificate, const QByteArray &mimeType,
                         QByteArray *json);
// The reverse, with the private key (PEM); the hash is checked. For tests and for checking a file.
Result decryptAttachment(const QByteArray &json, const QByteArray &privateKey, QByteArray *file);

} // namespace kiv::ecf4
