/*
 * Keeps one running Qt MD5 that the one-shot digests also go through.
 */
#include "Md5Oracle.h"

#include "Files.h"

#include <QByteArrayView>

void Md5Oracle::Add(const void* data, std::size_t size) {
    // The explicit size lets zero bytes count as data.
    FHash.addData(QByteArrayView(static_cast<const char*>(data), static_cast<qsizetype>(size)));
}

std::string Md5Oracle::Hex() const {
    return FHash.result().toHex().toStdString();
}

std::string OracleMd5(const void* data, std::size_t size) {
    Md5Oracle oracle;
    oracle.Add(data, size);
    return oracle.Hex();
}

std::string OracleMd5OfFile(const std::string& path) {
    // Holds the whole file in memory while hashing.
    return OracleMd5(ReadBytes(path));
}
