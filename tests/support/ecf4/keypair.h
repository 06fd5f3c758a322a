#pragma once
// A key pair made for a test of the claim attachment's encryption.
#include <QByteArray>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

namespace kiv::test {

// A key pair made for the test: its private key and a self-signed certificate, as PEM.
inline bool makeKeyPair(QByteArray *privatePem, QByteArray *certificatePem)
{
    EVP_PKEY *key = EVP_RSA_gen(2048);
    X509 *cert = X509_new();
    if (!key || !cert)
        return false;
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME *name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("test"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    const bool signedOk = X509_sign(cert, key, EVP_sha256()) > 0;
    auto pem = [](auto write) {
        BIO *bio = BIO_new(BIO_s_mem());
        write(bio);
        char *data = nullptr;
        const long size = BIO_get_mem_data(bio, &data);
        QByteArray out(data, int(size));
        BIO_free(bio);
        return out;
    };
    *privatePem = pem([&](BIO *b) { PEM_write_bio_PrivateKey(b, key, nullptr, nullptr, 0, nullptr, nullptr); });
    *certificatePem = pem([&](BIO *b) { PEM_write_bio_X509(b, cert); });
    X509_free(cert);
    EVP_PKEY_free(key);
    return signedOk && !privatePem->isEmpty() && !certificatePem->isEmpty();
}

} // namespace kiv::test
