/*
 * Makes the throw-away certificates of TestCertificates by running the openssl program in the
 * object's temporary folder: two self-signed CAs, then a server key and certificate signed by
 * each. Each openssl run blocks until it finishes and throws std::runtime_error with openssl's
 * output if it fails, which stops the test set-up. server.ext is written after the CAs and before
 * the server certificates, because both signing steps read it.
 */
#include "test_certificates.hpp"

#include "required_programs.hpp"

#include <QFile>
#include <QProcess>

#include <stdexcept>

namespace {

void openssl(const QString& workDir, const QStringList& arguments)
{
    using namespace keln::testing;
    // Throws with the text missingPrograms returns if openssl cannot be found, before any process
    // is started.
    if (const auto missing = missingPrograms({programs::openssl}); !missing.empty())
        throw std::runtime_error(missing);
    QProcess process;
    process.setWorkingDirectory(workDir);
    // Merging the channels lets the error message carry both normal and error output.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(programs::openssl.path, arguments);
    // A run over 30 seconds, a crash or a non-zero exit code all count as failure.
    if (!process.waitForFinished(30'000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error("openssl " + arguments.join(' ').toStdString() + " failed: "
                                 + process.readAll().toStdString());
}

void makeCa(const QString& dir, const QString& name)
{
    // A P-256 key with no passphrase, valid for two days, in a certificate marked as a CA that may
    // sign certificates and revocation lists.
    openssl(dir, {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                  "-keyout", name + ".key", "-out", name + ".pem", "-days", "2", "-subj", "/CN=" + name,
                  "-addext", "basicConstraints=critical,CA:TRUE",
                  "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
}

void makeServer(const QString& dir, const QString& name, const QString& ca)
{
    openssl(dir, {"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                  "-keyout", name + ".key", "-out", name + ".csr", "-subj", "/CN=127.0.0.1"});
    // The named CA signs the request, and the extensions come from server.ext.
    openssl(dir, {"x509", "-req", "-in", name + ".csr", "-CA", ca + ".pem", "-CAkey", ca + ".key",
                  "-CAcreateserial", "-out", name + ".pem", "-days", "2", "-extfile", "server.ext"});
}

} // namespace

TestCertificates::TestCertificates()
{
    if (!_dir.isValid())
        throw std::runtime_error("no temporary folder for test certificates");
    const QString dir = _dir.path();
    makeCa(dir, "ca");
    makeCa(dir, "other-ca");
    QFile extensions(_dir.filePath("server.ext"));
    if (!extensions.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write server.ext");
    extensions.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n"
                     "basicConstraints=CA:FALSE\n"
                     "keyUsage=digitalSignature\n"
                     "extendedKeyUsage=serverAuth\n");
    extensions.close();
    makeServer(dir, "server", "ca");
    makeServer(dir, "other-server", "other-ca");
}
