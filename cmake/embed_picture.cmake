# Writes SOURCE, a C++ file that defines the picture in the file BITMAP under that file's name.
cmake_path(GET BITMAP STEM name)
file(READ "${BITMAP}" bytes HEX)
string(REGEX REPLACE "(..)" "0x\\1," bytes "${bytes}")
file(WRITE "${SOURCE}" "#include \"app/pictures.h\"

constexpr std::uint8_t kFile[] = {${bytes}};
constinit const velunar::forms::Bitmap velunar::app::${name}{kFile};
")
