"""The header of a binary 8-bit PPM (P6), shared by the frame checkers."""


def parse_ppm(data):
    """Returns (width, height, pixels) of a P6 image with a maximum of 255,
    header comments allowed; raises ValueError for any other file or one cut
    short."""
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.find(b"\n", pos)
            if pos < 0:
                raise ValueError("a header comment runs to the end")
            continue
        end = pos
        while end < len(data) and not data[end:end + 1].isspace():
            end += 1
        if end == pos:
            raise ValueError("the header ends early")
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b"P6" or not all(f.isdigit() for f in fields[1:]) or int(fields[3]) != 255:
        raise ValueError("not an 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    pixels = data[pos + 1:]
    if len(pixels) < width * height * 3:
        raise ValueError(f"{len(pixels)} bytes of pixels for {width} x {height}")
    return width, height, pixels
