/*
 * Packs a file into a JSON envelope with OpenSSL and unpacks it again. The file is encrypted with
 * AES-256-CBC under a random 32-byte key built from two 16-byte halves and a random 16-byte IV.
 * Each half and the IV are encrypted separately with the recipient's RSA public key. The envelope
 * holds the MIME type, the SHA-256 hex of the original bytes, the three RSA blobs and the Base64
 * ciphertext. decryptAttachment reverses these steps with the private key and uses the hash to
 * strip zero padding.
 */
#include "encrypt.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <memory>

namespace kiv::ecf4 {

namespace {

// Lets unique_ptr call OpenSSL's matching free function, so every early return releases what was
// allocated.
template <typename T, void (*Free)(T *)>
struct Deleter {
    void operator()(T *p) const { Free(p); }
};
using Bio = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using Cert = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using KeyCtx = std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, Deleter<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free>>;

// ERR_get_error pops only the oldest queued error. With no queued error, the message is just
// `what`.
QString sslError(const char *what)
{
    const unsigned long code = ERR_get_error();
    char text[256] = {0};
    if (code)
        ERR_error_string_n(code, text, sizeof text);
    return code ? QStringLiteral("%1: %2").arg(QLatin1String(what), QLatin1String(text)) : QLatin1String(what);
}

Bio memory(const QByteArray &data)
{
    // BIO_new_mem_buf reads the QByteArray's buffer in place without copying it, so the data must
    // outlive the Bio.
    return Bio(BIO_new_mem_buf(data.constData(), int(data.size())));
}

Key publicKey(const QByteArray &pem)
{
    Bio bio = memory(pem);
    // Tries an X.509 certificate first. The failed parse consumed the BIO and queued errors, so
    // the queue is cleared and a fresh BIO is made before trying a bare PEM public key.
    if (Cert cert{PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)})
        return Key(X509_get_pubkey(cert.get()));
    ERR_clear_error();
    bio = memory(pem);
    return Key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
}

bool rsa(EVP_PKEY *key, bool encrypt, const QByteArray &in, QByteArray *out)
{
    KeyCtx ctx(EVP_PKEY_CTX_new(key, nullptr));
    if (!ctx || (encrypt ? EVP_PKEY_encrypt_init(ctx.get()) : EVP_PKEY_decrypt_init(ctx.get())) <= 0
        || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), KeyPadding == RsaPadding::Oaep ? RSA_PKCS1_OAEP_PADDING : RSA_PKCS1_PADDING) <= 0)
        return false;
    size_t length = 0;
    const auto *from = reinterpret_cast<const unsigned char *>(in.constData());
    auto run = [&](unsigned char *to) {
        return encrypt ? EVP_PKEY_encrypt(ctx.get(), to, &length, from, size_t(in.size()))
                       : EVP_PKEY_decrypt(ctx.get(), to, &length, from, size_t(in.size()));
    };
    // The first call, with no output buffer, only reports the maximum output size. The second call
    // writes the data and sets the real length, which can be smaller when decrypting; hence the
    // second resize.
    if (run(nullptr) <= 0)
        return false;
    out->resize(qsizetype(length));
    if (run(reinterpret_cast<unsigned char *>(out->data())) <= 0)
        return false;
    out->resize(qsizetype(length));
    return true;
}

bool aes(bool encrypt, const QByteArray &key, const QByteArray &iv, const QByteArray &in, QByteArray *out)
{
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    const auto *k = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *v = reinterpret_cast<const unsigned char *>(iv.constData());
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, k, v, encrypt ? 1 : 0) != 1)
        return false;
    // With padding off, EVP_CipherFinal_ex fails on input that is not a multiple of 16, so
    // encryptAttachment pads with zeros beforehand.
    EVP_CIPHER_CTX_set_padding(ctx.get(), EnvelopePadding == AesPadding::Pkcs7 ? 1 : 0);
    // CBC output is at most one block longer than its input, so 32 spare bytes are enough.
    out->resize(in.size() + 32);
    int written = 0, last = 0;
    auto *o = reinterpret_cast<unsigned char *>(out->data());
    if (EVP_CipherUpdate(ctx.get(), o, &written, reinterpret_cast<const unsigned char *>(in.constData()),
                         int(in.size())) != 1
        || EVP_CipherFinal_ex(ctx.get(), o + written, &last) != 1)
        return false;
    out->resize(written + last);
    return true;
}

QByteArray sha256Hex(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

QByteArray random(int bytes)
{
    QByteArray out(bytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(out.data()), bytes) != 1)
        return QByteArray();
    return out;
}

} // namespace

Result encryptAttachment(const QByteArray &file, const QByteArray &certificate, const QByteArray &mimeType,
                         QByteArray *json)
{
    Key key = publicKey(certificate);
    if (!key)
        return Result::failure(sslError("The certificate (or public key) could not be read"));
    const QByteArray half1 = random(16), half2 = random(16), iv = random(16);
    if (half1.isEmpty() || half2.isEmpty() || iv.isEmpty())
        return Result::failure(sslError("No random key could be made"));
    QByteArray plain = file;
    // For example, a 1000-byte file has 1000 % 16 = 8, so 8 zero bytes are appended, giving 1008.
    // The hash below is taken over the unpadded file.
    if (EnvelopePadding == AesPadding::Zeros && plain.size() % 16)
        plain.append(16 - plain.size() % 16, '\0');
    QByteArray doc, key1, key2, encryptedIv;
    if (!aes(true, half1 + half2, iv, plain, &doc))
        return Result::failure(sslError("The file could not be encrypted"));
    if (!rsa(key.get(), true, half1, &key1) || !rsa(key.get(), true, half2, &key2)
        || !rsa(key.get(), true, iv, &encryptedIv))
        return Result::failure(sslError("The key could not be encrypted with the certificate's public key"));
    QJsonObject o;
    o.insert(QStringLiteral("docMimeType"), QString::fromLatin1(mimeType));
    o.insert(QStringLiteral("hash"), QString::fromLatin1(sha256Hex(file)));
    o.insert(QStringLiteral("key1"), QString::fromLatin1(key1.toBase64()));
    o.insert(QStringLiteral("key2"), QString::fromLatin1(key2.toBase64()));
    o.insert(QStringLiteral("iv"), QString::fromLatin1(encryptedIv.toBase64()));
    o.insert(QStringLiteral("doc"), QString::fromLatin1(doc.toBase64()));
    *json = QJsonDocument(o).toJson(QJsonDocument::Compact);
    return Result::success();
}

Result decryptAttachment(const QByteArray &json, const QByteArray &privateKey, QByteArray *file)
{
    // Malformed JSON yields an empty object; missing fields then decode to empty byte arrays,
    // which are passed on as they are.
    const QJsonObject o = QJsonDocument::fromJson(json).object();
    Bio bio = memory(privateKey);
    Key key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
    if (!key)
        return Result::failure(sslError("The private key could not be read"));
    auto field = [&](const char *name) { return QByteArray::fromBase64(o.value(QLatin1String(name)).toString().toLatin1()); };
    QByteArray half1, half2, iv, plain;
    if (!rsa(key.get(), false, field("key1"), &half1) || !rsa(key.get(), false, field("key2"), &half2)
        || !rsa(key.get(), false, field("iv"), &iv))
        return Result::failure(sslError("The keys could not be decrypted"));
    if (!aes(false, half1 + half2, iv, field("doc"), &plain))
        return Result::failure(sslError("The file could not be decrypted"));
    // Zero padding is undone by the hash: the length whose hash matches.
    const QByteArray hash = o.value(QStringLiteral("hash")).toString().toLatin1();
    // Tries dropping 0 to 15 trailing bytes and accepts the first length whose hash matches. It
    // stops as soon as the next byte to drop is non-zero, because zero padding never adds one. For
    // example, "...A\0\0" fails at pad 0 and pad 1, then "...A" matches at pad 2. When EVP has
    // already removed PKCS#7 padding, pad 0 matches.
    for (int pad = 0; pad < 16 && pad <= plain.size(); ++pad) {
        const QByteArray candidate = plain.left(plain.size() - pad);
        if (sha256Hex(candidate) == hash) {
            *file = candidate;
            return Result::success();
        }
        if (pad < plain.size() && plain.at(plain.size() - 1 - pad) != '\0')
            break;
    }
    return Result::failure(QStringLiteral("The decrypted file does not match its hash."));
}

} // namespace kiv::ecf4
