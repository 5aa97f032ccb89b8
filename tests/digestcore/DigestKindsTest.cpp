// A batch whose names are hashed in different algorithms, line by line as a mixed list asks:
// each file's digest comes in its own algorithm, in the batch's order.
#include "Md5Oracle.h"
#include "PoolSupport.h"

namespace {

using digestcore::Algorithm;
using digestcore::Algorithms;

TEST(DigestKindsTest, EachNameInItsOwnAlgorithm) {
    CoreFolder folder;
    TestHost host;
    const std::vector<std::pair<Algorithms, std::string>> kinds = {
        {Algorithm::Sha256, "sha256sum"}, {Algorithm::Sha256, "sha256sum"},
        {Algorithm::Md5, "md5sum"},       {Algorithm::Blake2b, "b2sum"},
        {Algorithm::Sha1, "sha1sum"},     {Algorithm::Sha512, "sha512sum"},
        {Algorithm::Md5, "md5sum"},       {Algorithm::Sha384, "sha384sum"},
    };
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < kinds.size(); ++i)
        paths.push_back(
            folder.Write("f" + std::to_string(i), 1000 * i + 3, static_cast<unsigned>(i)));
    paths.push_back(folder.Write("both", 70000, 99));
    digestcore::BatchQueue queue(host, 3);
    TestBatch batch(host, "b", paths);
    for (const auto& [algorithms, tool] : kinds)
        batch.Kinds.push_back(algorithms);
    batch.Kinds.push_back(Algorithms(Algorithm::Sha512, Algorithm::Blake2b));
    queue.Run(Lend(batch));

    for (std::size_t i = 0; i < kinds.size(); ++i)
        EXPECT_EQ(batch.Digests[i], OracleDigestOfFile(kinds[i].second, paths[i])) << i;
    EXPECT_EQ(batch.Digests.back(), OracleDigestOfFile("sha512sum", paths.back()) + " " +
                                        OracleDigestOfFile("b2sum", paths.back()));
    EXPECT_EQ(host.Log.back(), "b end");
}

} // namespace
