function bench_stridefilter(~)
  % Times strideFilterVol on a 256^3 volume with a 5^3 filter at steps [1 1 1] and [2 2 2]
  % against convn on the same data: the valid convolution with the flipped filter, of which
  % every second value along each axis is kept for step 2 (convn has no step). Prints one JSON
  % line per measurement.
  n = 256;
  repeats = 3;
  rand('seed', 5);
  V = rand(n, n, n);
  F = rand(5, 5, 5) - 0.5;
  flipped = flip(flip(flip(F, 1), 2), 3);
  for step = [1 2]
    ours = Inf;
    peer = Inf;
    for k = 1:repeats
      tic;
      R = strideFilterVol(V, F, [step step step]);
      ours = min(ours, toc);
      tic;
      C = convn(V, flipped, 'valid');
      C = C(1:step:end, 1:step:end, 1:step:end);
      peer = min(peer, toc);
    end
    if !isequal(size(R), size(C)) || max(abs(R(:) - C(:))) > 1e-9
      error('bench_stridefilter: strideFilterVol and convn differ at step %d', step);
    end
    clear R C
    printf('{"name": "mex_strideFilterVol_step%d", "seconds": %.9g}\n', step, ours);
    printf('{"name": "octave_convn_step%d", "seconds": %.9g}\n', step, peer);
  end
end
