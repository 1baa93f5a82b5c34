function bench_jointtally(datadir)
  % Times jointTally and jointTallyGrid on two 128^3 uint8 volumes with skips [1 1 1] and
  % [4 4 4], the identity as matrix and full weights. Writes the volumes as raw files for the
  % histogram2d peer and prints one JSON line per measurement with the number of samples.
  n = 128;
  rand('seed', 128);
  [x, y, z] = ndgrid(single(1:n));
  r = sqrt((x - 64).^2 + (y - 60).^2 / 1.3 + (z - 68).^2 / 0.8);
  VG = uint8(max(0, min(255, 220 - 2.5 * r + 15 * rand(n, n, n, 'single'))));
  % The second volume: another contrast of the same object, shifted by a voxel.
  VF = uint8(max(0, min(255, 40 + 3.0 * circshift(r, [1 0 0]) + 15 * rand(n, n, n, 'single'))));
  clear x y z r
  W = 255 * ones(n, n, n, 'uint8');
  M = eye(4);

  write_raw(fullfile(datadir, 'jointtally_vg.u8'), VG);
  write_raw(fullfile(datadir, 'jointtally_vf.u8'), VF);

  for skip = [1 4]
    % The walk: 1, 1 + s, ... below n - s on each axis.
    samples = numel(1:skip:(n - skip - 1e-9))^3;
    repeats = 5 * skip^2;   % short runs are repeated more, to see past the noise
    for name = {'jointTally', 'jointTallyGrid'}
      best = Inf;
      for k = 1:repeats
        tic;
        H = feval(name{1}, VG, VF, M, W, [skip skip skip]);
        best = min(best, toc);
      end
      if abs(sum(H(:)) - samples) > 1e-6 * samples
        error('bench_jointtally: %s took %g samples, expected %d', name{1}, sum(H(:)), samples);
      end
      printf('{"name": "mex_%s_skip%d", "seconds": %.9g, "samples": %d}\n', name{1}, skip, ...
             best, samples);
    end
  end
end

function write_raw(path, data)
  fid = fopen(path, 'wb');
  if fid < 0
    error('bench_jointtally: cannot write %s', path);
  end
  fwrite(fid, data, 'uint8');
  fclose(fid);
end
