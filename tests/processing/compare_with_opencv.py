#!/usr/bin/python3
"""Checks the ray tables and the projection helper's image positions against OpenCV's lens model.

Runs the writer program into a fresh folder under the build's scratch directory, then:
- projects every ray of the tables with cv2.projectPoints: it must land within 1e-3 pixel of its pixel;
- undistorts every pixel with cv2.undistortPointsIter (100 iterations, 1e-12): the ray's normalised
  point must agree within 1e-6;
- projects the helper's vertices (integer and float, right-handed) onto the depth image and, with the
  rotation through cv2.Rodrigues, onto the colour image: the helper's positions must agree within 0.01 pixel;
- projects the depth pipeline's vertices onto the colour image: its UV map must agree within 1e-4 of the
  image size, and mark exactly the points that fall outside the image (away from its edges) invalid.
"""
import os
import subprocess
import sys
import tempfile

import cv2
import numpy as np


def camera(fields):
    width, height = int(fields[0]), int(fields[1])
    fx, fy, cx, cy, k1, k2, k3, p1, p2 = (float(v) for v in fields[2:])
    matrix = np.array([[fx, 0, cx], [0, fy, cy], [0, 0, 1]], dtype=np.float64)
    return width, height, matrix, np.array([k1, k2, p1, p2, k3], dtype=np.float64)


def worst(a, b):
    return float(np.max(np.abs(a - b)))


def main():
    writer, scratch = sys.argv[1], sys.argv[2]
    os.makedirs(scratch, exist_ok=True)
    failures = []
    checks = []

    def check(name, value, limit):
        checks.append(name)
        ok = value <= limit
        print(f"{'ok  ' if ok else 'FAIL'} {name}: worst {value:.3g} (limit {limit:g})")
        if not ok:
            failures.append(name)

    with tempfile.TemporaryDirectory(prefix="opencv-comparison.", dir=scratch) as folder:
        subprocess.run([writer, folder], check=True)
        with open(os.path.join(folder, "parameters.txt")) as text:
            lines = [line.split() for line in text]
        width, height, depth_matrix, depth_distortion = camera(lines[0])
        _, _, color_matrix, color_distortion = camera(lines[1])
        extrinsics = np.array([float(v) for v in lines[2]], dtype=np.float64)
        rotation, translation = extrinsics[:9].reshape(3, 3), extrinsics[9:]

        def read(name, dtype, columns):
            return np.fromfile(os.path.join(folder, name), dtype=dtype).astype(np.float64).reshape(-1, columns)

        rays = np.fromfile(os.path.join(folder, "rays.f32"), dtype=np.float32).astype(np.float64)
        rays = rays.reshape(6, height * width)
        v, u = np.mgrid[0:height, 0:width]
        pixels = np.stack([u.ravel(), v.ravel()], axis=1).astype(np.float64)
        zero = np.zeros(3)

        unit_rays = rays[:3].T
        projected, _ = cv2.projectPoints(unit_rays, zero, zero, depth_matrix, depth_distortion)
        check("rays projected onto their pixels", worst(projected.reshape(-1, 2), pixels), 1e-3)

        criteria = (cv2.TERM_CRITERIA_COUNT | cv2.TERM_CRITERIA_EPS, 100, 1e-12)
        undistorted = cv2.undistortPointsIter(pixels.reshape(-1, 1, 2), depth_matrix, depth_distortion, None, None,
                                              criteria).reshape(-1, 2)
        normalised = unit_rays[:, :2] / unit_rays[:, 2:3]
        check("rays against undistortPointsIter", worst(normalised, undistorted), 1e-6)

        rotated = (rotation @ np.vstack([normalised.T, np.ones(len(normalised))])).T
        check("rotated rays", worst(rays[3:].T, rotated), 1e-5)

        rvec, _ = cv2.Rodrigues(rotation)
        for kind, dtype, scale in (("f32", np.float32, 1.0), ("i16", np.int16, 1000.0)):
            vertices = read(f"vertices.{kind}", dtype, 3) / scale
            for plane, matrix, distortion, r, t in (
                    ("depth", depth_matrix, depth_distortion, zero, zero),
                    ("color", color_matrix, color_distortion, rvec, translation)):
                expected, _ = cv2.projectPoints(vertices, r, t, matrix, distortion)
                helper = read(f"points-{plane}-from-{kind}.f32", np.float32, 2)
                check(f"{kind} vertices onto the {plane} image", worst(helper, expected.reshape(-1, 2)), 0.01)

        color_width, color_height = (int(v) for v in lines[1][:2])
        planes = np.fromfile(os.path.join(folder, "pipeline-planes.f32"), dtype=np.float32).astype(np.float64)
        points = planes.reshape(3, -1).T
        uv = read("pipeline-uv.f32", np.float32, 2)
        expected, _ = cv2.projectPoints(points, rvec, translation, color_matrix, color_distortion)
        expected = expected.reshape(-1, 2) / np.array([color_width, color_height], dtype=np.float64)
        inside = np.all((expected >= 1e-4) & (expected < 1 - 1e-4), axis=1)
        outside = np.any((expected < -1e-4) | (expected >= 1 + 1e-4), axis=1)
        invalid = np.all(uv == np.float64(np.finfo(np.float32).min), axis=1)
        check("pipeline UV map against projectPoints", worst(uv[inside], expected[inside]), 1e-4)
        check("pipeline UV points outside the colour image marked invalid",
              float(np.count_nonzero(invalid[inside]) + np.count_nonzero(~invalid[outside])), 0)
        check("pipeline UV map covers both kinds of pixel", float(min(inside.sum(), outside.sum()) == 0), 0)

    print(f"{len(checks) - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
