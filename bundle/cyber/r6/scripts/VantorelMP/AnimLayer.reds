// The animation layer of a remote copy: the plug-in fills it each frame and the copy's animation
// graph reads its fields in this order, so it lives outside any module under its plain name.
public class VantorelAnimLayer extends AnimFeature {
  public let tier0: Float;
  public let dir0: Float;
  public let time0: Float;
  public let tier1: Float;
  public let dir1: Float;
  public let time1: Float;
  public let tier2: Float;
  public let dir2: Float;
  public let time2: Float;
  public let tier3: Float;
  public let dir3: Float;
  public let time3: Float;
  public let dirMixA: Float;
  public let dirMixB: Float;
  public let tierMix: Float;
  public let airClip0: Float;
  public let airTime0: Float;
  public let airClip1: Float;
  public let airTime1: Float;
  public let airMix: Float;
  public let airWeight: Float;
  public let lowerWeight: Float;
  public let fullWeight: Float;
  public let travClip: Float;
  public let travStage: Float;
  public let travTime: Float;
  public let travWeight: Float;
  public let edgeClip: Float;
  public let edgeTime: Float;
  public let edgeWeight: Float;
  public let strikeClip: Float;
  public let strikeTime: Float;
  public let strikeWeight: Float;
}
