// Packs the blank card picture for the program at build time: reads the GIF and writes a C++
// source that holds the packed picture and the function that unpacks it (see card/cardpack.h).
//
//   cardpack PICTURE.gif OUTPUT.cpp
#include "card/cardpack.h"

#include <QFile>
#include <QImage>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: cardpack PICTURE.gif OUTPUT.cpp\n");
        return 2;
    }
    const QImage picture(QString::fromLocal8Bit(argv[1]));
    const QByteArray packed = card::packPicture(picture);
    if (packed.isEmpty()) {
        std::fprintf(stderr, "cardpack: %s is not a picture of at most 256 colours\n", argv[1]);
        return 1;
    }
    QByteArray out = "// Made by cardpack from the blank card picture; not to be edited.\n"
                     "#include \"card/cardpack.h\"\n"
                     "namespace card {\n"
                     "namespace {\n"
                     "const unsigned char kPacked[] = {\n";
    for (qsizetype i = 0; i < packed.size(); ++i) {
        out += QByteArray::number(uchar(packed[i]));
        out += (i % 32 == 31) ? ",\n" : ",";
    }
    out += "};\n}  // namespace\n"
           "QByteArray builtInCardPacked() {\n"
           "    return QByteArray::fromRawData(reinterpret_cast<const char*>(kPacked), qsizetype(sizeof(kPacked)));\n"
           "}\n"
           "QImage builtInCardPicture() { return unpackPicture(builtInCardPacked()); }\n"
           "void releaseBuiltInCardPages() { releaseReadOnlyPages(kPacked, qsizetype(sizeof(kPacked))); }\n"
           "}  // namespace card\n";
    QFile f(QString::fromLocal8Bit(argv[2]));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(out) != out.size()) {
        std::fprintf(stderr, "cardpack: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
