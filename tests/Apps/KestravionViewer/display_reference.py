#!/usr/bin/python3
# Computes the pictures the display widgets should show from the maps the test saved, the palette file and
# the viewer's formulas, apart from the viewer's code, and compares them with the pictures it grabbed.
# Usage: display_reference.py FOLDER PALETTE_XML; FOLDER holds cases.json, the maps and the pictures (RGB).
import json
import math
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from palette_reference import expected_table  # noqa: E402

f32 = np.float32
GREY = 127.5


def load_picture(folder, case):
    raw = np.fromfile(os.path.join(folder, case["name"] + ".rgb"), dtype=np.uint8)
    return raw.reshape(case["viewHeight"], case["viewWidth"], 3).astype(np.int32)


def rgb_of(entries):
    """Palette words (red in the low byte) to an (..., 3) array."""
    entries = entries.astype(np.uint32)
    return np.stack([entries & 0xFF, entries >> 8 & 0xFF, entries >> 16 & 0xFF], axis=-1).astype(np.int32)


def depth_indices(values, depth_range):
    """Texture::fromDepthScaled: k x v as an unsigned 32-bit product, shifted by 8; flags to 32769-32772."""
    k = np.uint32(int(f32(8388.3515625) / f32(depth_range)))
    v = values.astype(np.int64)
    product = (np.uint64(k) * (v.astype(np.int32).astype(np.uint32)).astype(np.uint64)) & np.uint64(0xFFFFFFFF)
    index = (product >> np.uint64(8)) & np.uint64(0xFFFF)
    index = index.astype(np.int64)
    index = np.where(v == 32001, 32769, index)
    index = np.where(v == 32002, 32770, index)
    index = np.where(v == 32003, 32771, index)
    index = np.where(v > 32003, 32772, index)
    return index


def yuyv_image(data, width, height):
    """The studio-range tables of the colour conversion, as red, green, blue."""
    groups = data[: width * height * 2].reshape(-1, 4).astype(np.int64)
    y0, u, y1, v = groups[:, 0], groups[:, 1], groups[:, 2], groups[:, 3]
    out = np.zeros((groups.shape[0], 2, 3), dtype=np.int64)
    for column, y in ((0, y0), (1, y1)):
        luma = 298 * (y - 16) + 128
        red = (luma + 409 * (v - 128)) >> 8
        green = (luma - 100 * (u - 128) - 208 * (v - 128)) >> 8
        blue = (luma + 516 * (u - 128)) >> 8
        for channel, value in enumerate((red, green, blue)):
            out[:, column, channel] = np.clip(np.where(value <= 0, 0, value), 0, 255)
    return out.reshape(height, width, 3).astype(np.int32)


def sample_columns(count, image_count, mirrored=False):
    """Image pixel shown at each widget pixel, and the neighbour a pixel exactly on a boundary may show."""
    exact = (np.arange(count) + 0.5) * image_count / count
    index = np.floor(exact).astype(np.int64)
    on_boundary = np.abs(exact - np.round(exact)) < 1e-3
    other = np.where(on_boundary, np.maximum(np.round(exact).astype(np.int64) - 1, 0), index)
    index = np.minimum(index, image_count - 1)
    if mirrored:
        index, other = image_count - 1 - index, image_count - 1 - other
    return index, other


def resample(image, view_width, view_height, mirrored):
    """Each widget pixel shows image pixel (floor((x+1/2)w/W), floor((y+1/2)h/H)); both candidates."""
    height, width = image.shape[:2]
    xs, xs_other = sample_columns(view_width, width, mirrored)
    ys, ys_other = sample_columns(view_height, height)
    return [image[np.ix_(a, b)] for a in (ys, ys_other) for b in (xs, xs_other)]


def close(actual, expected, tolerance=1):
    return np.all(np.abs(actual - expected) <= tolerance, axis=-1)


def expected_palette_picture(folder, case, table):
    width, height = case["imageWidth"], case["imageHeight"]
    values = np.fromfile(os.path.join(folder, case["map"]), dtype="<i2").reshape(height, width)
    image = rgb_of(table[depth_indices(values, case["range"])])
    return resample(image, case["viewWidth"], case["viewHeight"], case.get("mirrored", False))


def check_against(picture, candidates, mask=None):
    good = np.zeros(picture.shape[:2], dtype=bool)
    for candidate in candidates:
        good |= close(picture, candidate)
    if mask is not None:
        good |= ~mask
    return good


def roi_rectangle(case):
    width, height = case["imageWidth"], case["imageHeight"]
    view_width, view_height = case["viewWidth"], case["viewHeight"]
    x0, y0, x1, y1 = case["roi"]
    return (x0 * view_width // width, y0 * view_height // height, x1 * view_width // width,
            y1 * view_height // height)


def check_roi(picture, candidates, case):
    """The fill blends 0.2 of the colour over the image; the outline is the colour itself."""
    colour = case["roiColor"]
    roi = np.array([colour >> 16 & 0xFF, colour >> 8 & 0xFF, colour & 0xFF], dtype=np.float64)
    left, top, right, bottom = roi_rectangle(case)
    rows, columns = np.mgrid[0 : picture.shape[0], 0 : picture.shape[1]]
    # Lines on pixel boundaries may land on either side: the band of one pixel around the outline is
    # checked apart.
    near_edge = (((np.abs(columns - left) <= 1) | (np.abs(columns - right) <= 1)) & (rows >= top - 1)
                 & (rows <= bottom + 1)) | (((np.abs(rows - top) <= 1) | (np.abs(rows - bottom) <= 1))
                                           & (columns >= left - 1) & (columns <= right + 1))
    inside = (columns >= left) & (columns < right) & (rows >= top) & (rows < bottom) & ~near_edge
    outside = ~inside & ~near_edge
    good = check_against(picture, candidates, outside)
    blended = [np.floor(0.2 * roi + 0.8 * c + 0.5).astype(np.int32) for c in candidates]
    good &= check_against(picture, blended, inside)
    failures = int(np.count_nonzero(~good))
    # Every stretch of the outline shows the colour on one side of its line or the other.
    outline = 0
    for x in range(left + 2, right - 1):
        for y in (top, bottom):
            if not any(close(picture[j, x], roi, 1) for j in (y - 1, y, y + 1) if 0 <= j < picture.shape[0]):
                outline += 1
    for y in range(top + 2, bottom - 1):
        for x in (left, right):
            if not any(close(picture[y, i], roi, 1) for i in (x - 1, x, x + 1) if 0 <= i < picture.shape[1]):
                outline += 1
    return failures, outline


def project_cloud(points, camera, view_width, view_height):
    """The front-view frustum of the metre buffers and the orbiting camera, as the viewer defines them."""
    target_x, target_y, target_z, distance, pan, tilt = camera
    t, p = math.radians(tilt), math.radians(pan)
    direction = np.array([-math.cos(t) * math.sin(p), math.sin(t), math.cos(t) * math.cos(p)])
    eye = np.array([target_x, target_y, target_z]) - distance * direction
    rotate_x = np.array([[1, 0, 0], [0, math.cos(t), -math.sin(t)], [0, math.sin(t), math.cos(t)]])
    rotate_y = np.array([[math.cos(p), 0, math.sin(p)], [0, 1, 0], [-math.sin(p), 0, math.cos(p)]])
    eye_space = (rotate_x @ rotate_y @ (points.astype(np.float64) - eye).T).T
    near, half_width, half_height = 0.01, 0.006823007017374039, 0.005117255263030529
    in_front = eye_space[:, 2] > near
    eye_space = eye_space[in_front]
    x_ndc = near * eye_space[:, 0] / (half_width * eye_space[:, 2])
    y_ndc = near * eye_space[:, 1] / (half_height * eye_space[:, 2])
    x = (x_ndc + 1) * view_width / 2
    y_from_top = view_height - (y_ndc + 1) * view_height / 2
    return x, y_from_top


def window_hits(mask, x, y):
    """For each position, whether the mask holds a pixel whose centre lies within 1.5 of it on both axes."""
    height, width = mask.shape
    integral = np.zeros((height + 1, width + 1), dtype=np.int64)
    integral[1:, 1:] = np.cumsum(np.cumsum(mask, axis=0), axis=1)
    # Pixel c has its centre at c + 1/2: |c + 1/2 - x| <= 1.5 for c from ceil(x - 2) to floor(x + 1).
    c0 = np.clip(np.ceil(x - 2), 0, width).astype(np.int64)
    c1 = np.clip(np.floor(x + 1) + 1, 0, width).astype(np.int64)
    r0 = np.clip(np.ceil(y - 2), 0, height).astype(np.int64)
    r1 = np.clip(np.floor(y + 1) + 1, 0, height).astype(np.int64)
    c1, r1 = np.maximum(c1, c0), np.maximum(r1, r0)
    return integral[r1, c1] - integral[r0, c1] - integral[r1, c0] + integral[r0, c0] > 0


def near_points(shape, x, y):
    """The pixels whose centres lie within 1.5 of some position on both axes."""
    height, width = shape
    near = np.zeros(shape, dtype=bool)
    for dy in range(4):
        rows = np.ceil(y - 2) + dy
        for dx in range(4):
            columns = np.ceil(x - 2) + dx
            keep = ((columns <= np.floor(x + 1)) & (rows <= np.floor(y + 1)) & (columns >= 0) & (columns < width)
                    & (rows >= 0) & (rows < height))
            near[rows[keep].astype(np.int64), columns[keep].astype(np.int64)] = True
    return near


def check_cloud(folder, case):
    """Each point in view lights a pixel within a pixel of where it projects; each lit pixel is near a point.
    A case marked "clipped" (a camera's cloud) may hold points the frustum leaves out: invalid ones at the
    eye and ones outside the view; a synthetic cloud lies wholly in view."""
    picture = load_picture(folder, case)
    view_width, view_height = case["viewWidth"], case["viewHeight"]
    if case.get("millimetres"):
        # 16-bit triples in millimetres: the same picture as the metres they stand for.
        points = np.fromfile(os.path.join(folder, case["map"]), dtype="<i2").reshape(-1, 3) / np.float32(1000)
    else:
        points = np.fromfile(os.path.join(folder, case["map"]), dtype="<f4").reshape(-1, 3)
    clipped = case.get("clipped", False)
    messages = []
    finite = np.all(np.isfinite(points), axis=1)
    if not clipped and not finite.all():
        messages.append(f"{np.count_nonzero(~finite)} points not finite")
    # The cloud is drawn scaled by (-1 when mirrored, -1 for a right-handed node, 1).
    points = points[finite] * np.array([-1 if case.get("mirrored") else 1, case.get("ySign", 1), 1],
                                       dtype=np.float32)
    x, y = project_cloud(points, case["camera"], view_width, view_height)
    if not clipped and len(x) != len(points):
        messages.append(f"{len(points) - len(x)} points behind the near plane")
    lit = picture.max(axis=-1) > 100
    # Points closer than a pixel and a half to the view's edge may land on either side of it.
    in_view = (x >= 1.5) & (x <= view_width - 1.5) & (y >= 1.5) & (y <= view_height - 1.5)
    if not clipped and not in_view.all():
        messages.append(f"{np.count_nonzero(~in_view)} points outside the view")
    if not np.any(in_view):
        messages.append("no point in view")
    unlit = np.nonzero(in_view & ~window_hits(lit, x, y))[0]
    stray = np.argwhere(lit & ~near_points(lit.shape, x, y))
    wrong_colour = int(np.count_nonzero(~close(picture[lit], np.array([229.5, 229.5, 229.5]), 1.5)))
    dark = int(np.count_nonzero(picture[~lit].max(axis=-1) > 1))
    if unlit.size:
        messages.append(f"{unlit.size} points light nothing, first at {x[unlit[0]]:.2f},{y[unlit[0]]:.2f}")
    if stray.size:
        messages.append(f"{len(stray)} lit pixels near no point, first at {tuple(stray[0])}")
    if wrong_colour:
        messages.append(f"{wrong_colour} lit pixels not 0.9 grey")
    if dark:
        messages.append(f"{dark} background pixels not black")
    return messages


def check_uv(folder, case):
    """Each point shows the colour pixel its UV pair names, or the unmapped colour outside the image."""
    picture = load_picture(folder, case)
    points = np.fromfile(os.path.join(folder, case["map"]), dtype="<f4").reshape(-1, 3)
    unmapped = case["unmapped"]
    unmapped_rgb = np.array([unmapped >> 16 & 0xFF, unmapped >> 8 & 0xFF, unmapped & 0xFF])
    expected = np.tile(unmapped_rgb, (len(points), 1))
    if "color" in case:
        width, height = case["colorWidth"], case["colorHeight"]
        bgr = np.fromfile(os.path.join(folder, case["color"]), dtype=np.uint8).reshape(height, width, 3)
        uv = np.fromfile(os.path.join(folder, case["uv"]), dtype="<f4").reshape(-1, 2).astype(np.float64)
        inside = (uv[:, 0] >= 0) & (uv[:, 0] < 1) & (uv[:, 1] >= 0) & (uv[:, 1] < 1)
        columns = np.clip(np.floor(uv[:, 0] * width).astype(np.int64), 0, width - 1)
        rows = np.clip(np.floor(uv[:, 1] * height).astype(np.int64), 0, height - 1)
        texels = bgr[rows, columns][:, ::-1].astype(np.int64)
        expected = np.where(inside[:, None], texels, expected)
    x, y = project_cloud(points, case["camera"], case["viewWidth"], case["viewHeight"])
    if len(x) != len(points):
        return [f"{len(points) - len(x)} points behind the near plane"]
    shown = picture[np.floor(y).astype(np.int64), np.floor(x).astype(np.int64)]
    wrong = np.nonzero(~close(shown, expected))[0]
    if not wrong.size:
        return []
    first = wrong[0]
    return [f"{wrong.size} points in the wrong colour, first point {first}: {shown[first]} against "
            f"{expected[first]}"]


def check_texture(folder, case, picture):
    """A texture image shown as it is (never mirrored), with a white play cursor column."""
    width, height = case["imageWidth"], case["imageHeight"]
    words = np.fromfile(os.path.join(folder, case["map"]), dtype="<u4")[: width * height].reshape(height, width)
    candidates = resample(rgb_of(words), case["viewWidth"], case["viewHeight"], False)
    cursor = case["cursor"] * case["viewWidth"] // width
    good = check_against(picture, candidates)
    # The cursor's line lies on a pixel boundary: one of the two columns beside it is white.
    white = [column for column in (cursor - 1, cursor) if 0 <= column < picture.shape[1]
             and np.all(close(picture[:, column], np.array([255, 255, 255])))]
    messages = []
    if not white:
        messages.append(f"no white cursor column at {cursor}")
    else:
        good[:, white[0]] = True
    wrong = int(np.count_nonzero(~good))
    if wrong:
        messages.append(f"{wrong} pixels differ from the texture")
    return messages


def check_case(folder, case, table):
    kind = case["kind"]
    if kind == "cloud":
        return check_cloud(folder, case)
    if kind == "uv":
        return check_uv(folder, case)
    picture = load_picture(folder, case)
    if kind == "grey":
        wrong = int(np.count_nonzero(~np.all(np.abs(picture - GREY) <= 1.5, axis=-1)))
        return [f"{wrong} pixels not grey"] if wrong else []
    if kind == "yuyv":
        data = np.fromfile(os.path.join(folder, case["map"]), dtype=np.uint8)
        image = yuyv_image(data, case["imageWidth"], case["imageHeight"])
        candidates = resample(image, case["viewWidth"], case["viewHeight"], case.get("mirrored", False))
        wrong = int(np.count_nonzero(~check_against(picture, candidates)))
        return [f"{wrong} pixels differ from the converted frame"] if wrong else []
    if kind == "texture":
        return check_texture(folder, case, picture)
    candidates = expected_palette_picture(folder, case, table)
    if "roi" in case:
        failures, outline = check_roi(picture, candidates, case)
        messages = []
        if failures:
            messages.append(f"{failures} pixels differ inside or outside the region")
        if outline:
            messages.append(f"{outline} outline positions without the region's colour")
        return messages
    good = check_against(picture, candidates)
    wrong = int(np.count_nonzero(~good))
    if not wrong:
        return []
    rows, columns = np.nonzero(~good)
    return [f"{wrong} pixels differ, first at {columns[0]},{rows[0]}: {picture[rows[0], columns[0]]} "
            f"against {candidates[0][rows[0], columns[0]]}"]


def main():
    folder, palette = sys.argv[1], sys.argv[2]
    table = np.array(expected_table(palette), dtype=np.uint32)
    with open(os.path.join(folder, "cases.json")) as file:
        cases = json.load(file)
    failed = 0
    for case in cases:
        messages = check_case(folder, case, table)
        for message in messages:
            print(f"{case['name']}: {message}")
        failed += bool(messages)
    print(f"pictures: {len(cases) - failed} as computed, {failed} not")
    return 1 if failed or not cases else 0


if __name__ == "__main__":
    sys.exit(main())
